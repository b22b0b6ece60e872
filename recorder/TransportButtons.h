#pragma once

#include "recorder/RecorderMode.h"

#include <cstdint>
#include <vector>

// The pictures of the recorder's transport row, named as on the window. Several lie on top of
// each other in one slot; the one on top is the one the user sees and clicks, and the pictures
// ending in Dim have no click handler, so bringing one to the front disables the slot.
enum class TransportPicture : std::uint8_t {
    btnCodec,
    btnLevels,
    btnLevelsDim,
    btnPause,
    btnRecordDim,
    btnRecord,
    btnHalt,
    btnHaltDim,
    btnpausePlay,
    btnPlay,
    btnPlayDim,
    btnSave,
    btnSaveDim,
    btnLoad,
    btnStop,
    btnStart,
    btnConvertDim,
};

// The x position of a picture's slot (0, 40, ..., 280).
int SlotOf(TransportPicture picture);

// The pictures of every slot, bottom of the stack first, as the window creates them.
const std::vector<TransportPicture>& InitialStacking();

// What UpdateButtons looks at.
struct TransportSituation {
    TRecorderMode mode = rmStopped;
    bool levelsOnly = false;  // the capture only monitors the levels
    bool fileExists = false;  // the current file exists
    bool levelsFile = false;  // the current file's name is exactly "levels.wav"

    // A file that exists and is not the monitoring file can be played, saved and converted.
    bool Playable() const { return fileExists && !levelsFile; }
};

// The pictures UpdateButtons brings to the front, in order: in each slot the last one raised is
// the one shown, and a slot none of them is in keeps its picture.
std::vector<TransportPicture> PicturesToRaise(const TransportSituation& situation);
