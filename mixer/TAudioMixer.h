#pragma once

#include "mixer/TMixerDestination.h"
#include "platform/mixer/MixerService.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// A change the open mixer reports: the component, the mixer's handle, and the id of the line or
// control that changed.
using TMixerChange =
    std::function<void(QObject* sender, platform::mixer::MixerHandle mixer, std::uint32_t id)>;

// One of the system's mixers, opened with its structure mirrored as a tree: its destinations,
// each with its source lines (Connections), and the controls of every line. The tree is read once
// when the mixer is opened and does not follow later changes of the device; values are always read
// from and written to the device.
//
// The component raises nothing: a mixer that cannot be opened leaves MixerId at -1 and an empty
// tree, a line or control set that cannot be read leaves that part of the tree empty, and
// ReadLineState/WriteLineState answer false or leave outputs at -1.
//
// Thread: everything, events included, runs on the thread that created the component; the
// mixer's change reports are handled there by the event loop, after the call that caused them has
// returned. A handler must not destroy the component (use deleteLater).
class TAudioMixer : public QObject {
public:
    // Counts the mixers (once, with the current mixer service) and opens mixer 0 when there is
    // one.
    explicit TAudioMixer(QObject* owner);
    ~TAudioMixer() override;

    // The open mixer's number, -1 when none is open. Setting a number from 0 to MixerCount() - 1
    // closes the open mixer and opens that one, rebuilding the tree; other numbers are ignored.
    std::int32_t MixerId() const { return mixerId_; }
    void SetMixerId(std::int32_t value);

    // Of the mixer opened last; they keep their values when an opening fails.
    std::uint32_t DriverVersion() const { return driverVersion_; }
    std::uint16_t ProductId() const { return productId_; }
    // The mixer's number of destinations.
    std::int32_t NumberOfLine() const { return numberOfLine_; }
    // "Microsoft" for manufacturer 1, otherwise the number followed by " = Unknown".
    const QString& Manufacturer() const { return manufacturer_; }
    const QString& ProductName() const { return productName_; }

    // Called when a line of the open mixer changed (id: the line id); only for a mixer opened
    // with notifications.
    const TMixerChange& OnLineChange() const { return onLineChange_; }
    void SetOnLineChange(TMixerChange handler) { onLineChange_ = std::move(handler); }
    // Called when a control's value changed (id: the control id).
    const TMixerChange& OnControlChange() const { return onControlChange_; }
    void SetOnControlChange(TMixerChange handler) { onControlChange_ = std::move(handler); }

    // The number of mixers in the system when the component was created.
    std::int32_t MixerCount() const { return mixerCount_; }
    // The tree of the open mixer; empty when none is open. Lives until the next opening.
    const TMixerDestinations& Destinations() const { return *destinations_; }

    // Reads the state of destination `DestIndex` (an index into Destinations()) itself, with
    // `SourceIndex` -1, or of its source line at `SourceIndex` (an index into its Connections()).
    // Outputs start as -1 (not found) for the three values, false for IsStereo and SelectsSource,
    // true for the two Disabled flags. For a source line, the destination's source multiplexer,
    // if any, gives MuteOrSelect (non-zero when this source is selected) and SelectsSource; the
    // line's first volume control gives the volumes (RightVolume = LeftVolume unless it has two
    // channels or more); the line's first mute control gives MuteOrSelect when no multiplexer did.
    // False only when there is no such destination; a missing source line leaves the start values.
    bool ReadLineState(std::int32_t DestIndex, std::int32_t SourceIndex, std::int32_t& LeftVolume,
                       std::int32_t& RightVolume, std::int32_t& MuteOrSelect, bool& IsStereo,
                       bool& VolumeDisabled, bool& MuteDisabled, bool& SelectsSource);
    // Writes the state of the same lines; an input of -1 is not written. RightVolume -1 writes
    // LeftVolume to both channels. For a source line MuteOrSelect goes to the destination's first
    // source multiplexer when it has one (1 selects this source alone, 0 deselects every source),
    // otherwise to the line's first mute control; the volumes go to the line's first volume
    // control. False only when there is no such destination; the device's answers to the writes
    // are not looked at.
    bool WriteLineState(std::int32_t DestIndex, std::int32_t SourceIndex, std::int32_t LeftVolume,
                        std::int32_t RightVolume, std::int32_t MuteOrSelect);

private:
    friend class TMixerConnection;
    friend class TMixerConnections;
    friend class TMixerDestination;

    platform::mixer::MixerService& Service() const { return *service_; }
    platform::mixer::MixerHandle Handle() const { return handle_; }

    void Close();
    void BuildDestinations();
    // The report of the open mixer, on the creating thread.
    void WndProc(const platform::mixer::Notification& notification);

    platform::mixer::MixerService* service_;
    std::unique_ptr<platform::mixer::NotificationWindow> notificationWindow_;
    platform::mixer::MixerHandle handle_ = platform::mixer::NoHandle;
    std::int32_t mixerCount_ = 0;
    std::int32_t mixerId_ = -1;
    std::uint32_t driverVersion_ = 0;
    std::uint16_t productId_ = 0;
    std::int32_t numberOfLine_ = 0;
    QString manufacturer_;
    QString productName_;
    TMixerChange onLineChange_;
    TMixerChange onControlChange_;
    std::unique_ptr<TMixerDestinations> destinations_;
};
