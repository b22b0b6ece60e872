/*
 * Gives each transport picture the x position of its slot and the bottom-to-top order in which the
 * window stacks them. PicturesToRaise turns a TransportSituation into an ordered list of pictures
 * to bring forward. Within one slot the last entry wins, so the order of the add calls decides
 * what is shown, and a later stage can override an earlier one.
 */
#include "recorder/TransportButtons.h"

using enum TransportPicture;

int SlotOf(TransportPicture picture)
{
    switch (picture) {
    case btnCodec: return 0;
    case btnLevels:
    case btnLevelsDim: return 40;
    case btnPause:
    case btnRecordDim:
    case btnRecord: return 80;
    case btnHalt:
    case btnHaltDim: return 120;
    case btnpausePlay:
    case btnPlay:
    case btnPlayDim: return 160;
    case btnSave:
    case btnSaveDim: return 200;
    case btnLoad: return 240;
    case btnStop:
    case btnStart:
    case btnConvertDim: return 280;
    }
    // Every enumerator has a case above, so -1 comes back only for a value outside the named
    // pictures.
    return -1;
}

const std::vector<TransportPicture>& InitialStacking()
{
    // Built on the first call and returned by reference, so every caller shares this one vector.
    static const std::vector<TransportPicture> order{
        btnCodec,   btnLevels,  btnLevelsDim, btnPause, btnRecordDim,  btnRecord,
        btnHalt,    btnHaltDim, btnpausePlay, btnPlay,  btnPlayDim,    btnSave,
        btnSaveDim, btnLoad,    btnStop,      btnStart, btnConvertDim,
    };
    return order;
}

std::vector<TransportPicture> PicturesToRaise(const TransportSituation& s)
{
    std::vector<TransportPicture> raise;
    auto add = [&raise](std::initializer_list<TransportPicture> pictures) {
        raise.insert(raise.end(), pictures);
    };
    const bool stopped = s.mode == rmStopped;
    const bool capturing = s.mode == rmCapturing;
    const bool playing = s.mode == rmPlaying;

    // In slot 80, capturing then raises btnPause over this unless it only monitors the levels;
    // when stopped, btnRecord is raised near the end instead.
    if (!stopped)
        add({btnRecordDim});
    if (capturing) {
        if (s.levelsOnly)
            add({btnLevelsDim, btnRecordDim, btnSaveDim, btnPlayDim});
        else
            add({btnLevelsDim, btnPause, btnPlayDim});
    }
    // Stopped with a playable file, btnpausePlay and btnLevelsDim are overridden by btnPlay and
    // btnLevels below; while playing they stay on top.
    if (playing || stopped) {
        if (s.Playable())
            add({btnpausePlay, btnSave, btnLevelsDim});
        else
            add({btnSaveDim});
    }
    add({playing || capturing ? btnHalt : btnHaltDim});
    // Slot 280 ends on btnStart when stopped and playable (added below). Capturing, or the levels
    // file, forces btnConvertDim last over btnStop or btnStart.
    add({s.mode == rmConverting && s.fileExists ? btnStop : btnConvertDim});
    if (stopped) {
        add({btnLevels, btnRecord});
        if (s.Playable())
            add({btnPlay, btnStart});
    }
    if (capturing || s.levelsFile)
        add({btnConvertDim});
    return raise;
}
