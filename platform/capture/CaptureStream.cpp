/*
 * Captures audio from one CaptureDevice into a byte ring: the device writes through Captured and
 * readers drain it through Read, both under ringLock_. written_ and read_ are running totals whose
 * difference is the unread count. Start picks the format, sizes the ring and starts the device,
 * and Stop undoes all of this; Start calls Stop itself first. With a data-ready handler set, a
 * worker thread posts RunDataReady to the stream's thread through context_ and waits for that call
 * to return before it posts again. A stop made from inside the handler cannot join the worker that
 * is waiting on it, so that thread is parked in stoppedWorkers_ and joined later.
 */
#include "platform/capture/CaptureStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::capture {

namespace {

using namespace std::chrono_literals;

// The constructor tries these nested as rate, then bits, then channels, and the accepted
// combinations become the list that FormatIndex indexes.
constexpr std::int32_t ProbedRates[] = {8000, 11025, 22050, 33075, 44100, 48000, 96000};
constexpr std::int32_t ProbedBits[] = {8, 16, 24, 32};
constexpr std::int32_t ProbedChannels[] = {1, 2};
// Lower bound on the ring size in bytes, used for formats whose AvgBytesPerSec is smaller.
constexpr std::int64_t MinRingSize = 8000;
// Pause between one handler call returning and the worker posting the next.
constexpr auto NotifyInterval = 20ms;
// Step between polls of the ring while Read waits for more bytes.
constexpr auto ReadRetry = 50ms;
// A read gives up waiting and fills in silence once the device has delivered nothing for this long.
constexpr auto ReadPatience = 2s;

}  // namespace

// The notification worker of one capturing period. Everything in it is guarded by its lock.
struct CaptureStream::Worker {
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;     // set by a stop, or by a handler that failed
    bool callPending = false;  // a call handed to the stream's thread has not returned yet
};

// context_ is made here, so calls queued to it run on the thread that constructs the stream.
CaptureStream::CaptureStream(std::unique_ptr<CaptureDevice> device)
    : device_(std::move(device)),
      context_(std::make_unique<QObject>())
{
    if (!device_)
        throw ESoundCaptureStreamError("DirectSoundCapture cannot be initialized");
    for (std::int32_t rate : ProbedRates)
        for (std::int32_t bits : ProbedBits)
            for (std::int32_t channels : ProbedChannels)
                if (const CaptureFormat format{rate, bits, channels}; device_->Accepts(format))
                    formats_.push_back(format);
}

// Once Stop has run, any worker stopped from inside a handler is still waiting for that same
// handler call. If the stream is destroyed during that call, joining such a worker would wait on
// ourselves, so it is detached instead.
CaptureStream::~CaptureStream()
{
    CaptureStream::Stop();
    if (handlerRunning_)
        for (std::thread& worker : stoppedWorkers_)
            worker.detach();  // it only waits for the call that is destroying us, then ends
    else
        JoinStoppedWorkers();
}

void CaptureStream::Start()
{
    // Tears down any running device and worker before the format and ring are replaced.
    Stop();
    if (formatIndex_ < 0 || formatIndex_ >= static_cast<int>(formats_.size()))
        throw ListIndexError(formatIndex_);
    // The format is copied, so a later SetFormatIndex changes nothing until the next Start.
    running_ = formats_[formatIndex_];
    {
        std::lock_guard guard(ringLock_);
        // The totals are reset with the ring, so written_ - read_ starts at 0. Bytes from an
        // earlier run cannot survive a restart.
        ring_.assign(std::max<std::int64_t>(running_.AvgBytesPerSec(), MinRingSize), 0);
        written_ = read_ = 0;
        overrun_ = 0;
        deviceFailed_ = false;
    }
    // This object is the sink, so deliveries arrive through Captured and DeviceFailed. On failure
    // capturing_ is still false, so the Stop below only frees the ring.
    if (!device_->Start(running_, *this)) {
        Stop();
        throw ESoundCaptureStreamError("Sound Capture Buffer cannot be made");
    }
    capturing_ = true;
    // A handler set after Start takes effect only at the next Start.
    if (onDataReady_)
        StartNotifications();
}

void CaptureStream::Stop()
{
    // The worker ends first, so no handler call is posted while the device is being stopped.
    StopNotifications();
    if (capturing_) {
        device_->Stop();
        capturing_ = false;
    }
    std::lock_guard guard(ringLock_);
    // Captured ignores deliveries while the ring is empty.
    ring_ = {};
}

std::int64_t CaptureStream::AvailableBytes() const
{
    std::lock_guard guard(ringLock_);
    // Never more than the ring's size, because Captured moves read_ forward on overrun.
    return static_cast<std::int64_t>(written_ - read_);
}

std::int64_t CaptureStream::OverrunBytes() const
{
    std::lock_guard guard(ringLock_);
    return overrun_;
}

std::int64_t CaptureStream::Read(void* buffer, std::int64_t count)
{
    if (!capturing_)
        Start();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t copied = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (copied < count) {
        bool failed = false;
        {
            std::lock_guard guard(ringLock_);
            // Copies in at most two parts around the ring's end. Example: with a ring of 8000,
            // read_ 15900 and n 300, 100 bytes come from offset 7900 and then 200 from offset 0.
            const auto size = static_cast<std::uint64_t>(ring_.size());
            const std::int64_t n =
                std::min<std::int64_t>(static_cast<std::int64_t>(written_ - read_), count - copied);
            for (std::int64_t done = 0; done < n;) {
                const std::uint64_t at = read_ % size;
                const std::int64_t part = std::min<std::int64_t>(n - done, size - at);
                std::memcpy(out + copied + done, ring_.data() + at, part);
                read_ += part;
                done += part;
            }
            copied += n;
            failed = deviceFailed_;
            if (n > 0)
                lastProgress = std::chrono::steady_clock::now();
        }
        // Each chunk that arrives resets the patience clock. A slowly delivering device therefore
        // keeps the read waiting, while a failed device ends the wait at once.
        if (copied == count || failed
            || std::chrono::steady_clock::now() - lastProgress >= ReadPatience)
            break;
        std::this_thread::sleep_for(ReadRetry);
    }
    // The shortfall is filled with silence: 128 is the midpoint of unsigned 8-bit samples and 0
    // that of signed wider ones. The full count is reported either way.
    std::memset(out + copied, running_.BitsPerSample == 8 ? 128 : 0, count - copied);
    return count;
}

void CaptureStream::Captured(const void* data, std::int64_t size)
{
    std::lock_guard guard(ringLock_);
    if (ring_.empty() || size <= 0)
        return;
    const auto ringSize = static_cast<std::uint64_t>(ring_.size());
    const auto* in = static_cast<const std::uint8_t*>(data);
    // Of a delivery longer than the ring only its end survives.
    const auto skipped = static_cast<std::uint64_t>(size) > ringSize ? size - ringSize : 0;
    written_ += skipped;
    for (std::uint64_t done = skipped; done < static_cast<std::uint64_t>(size);) {
        const std::uint64_t at = written_ % ringSize;
        const std::uint64_t part = std::min(size - done, ringSize - at);
        std::memcpy(ring_.data() + at, in + done, part);
        written_ += part;
        done += part;
    }
    // The reader fell behind, so read_ jumps so that only the newest ringSize bytes stay readable.
    // Example: 8500 unread in a ring of 8000 adds 500 to overrun_.
    if (written_ - read_ > ringSize) {
        overrun_ += static_cast<std::int64_t>(written_ - read_ - ringSize);
        read_ = written_ - ringSize;
    }
}

// Read stops waiting when it sees this, and RunDataReady reports the loss once the ring is
// drained.
void CaptureStream::DeviceFailed()
{
    std::lock_guard guard(ringLock_);
    deviceFailed_ = true;
}

void CaptureStream::StartNotifications()
{
    // From inside a handler the parked workers are still waiting for that call, so they are joined
    // on a later start.
    if (!handlerRunning_)
        JoinStoppedWorkers();
    // Shared by the thread and every posted call, so it outlives the reset in StopNotifications.
    auto worker = std::make_shared<Worker>();
    worker_ = worker;
    QObject* const context = context_.get();
    workerThread_ = std::thread([this, worker, context] {
        std::unique_lock lock(worker->lock);
        for (;;) {
            // Returns true only once stopping is set; otherwise it times out after the interval
            // and posts a call.
            if (worker->wake.wait_for(lock, NotifyInterval, [&] { return worker->stopping; }))
                return;
            // Posted under the lock, so no call is handed over once a stop has been seen.
            worker->callPending = true;
            QMetaObject::invokeMethod(
                context, [this, worker] { RunDataReady(worker); }, Qt::QueuedConnection);
            // CallDone in RunDataReady clears callPending when the call returns, on every path; a
            // stop also ends this wait.
            worker->wake.wait(lock, [&] { return !worker->callPending || worker->stopping; });
            if (worker->stopping)
                return;
        }
    });
}

void CaptureStream::StopNotifications()
{
    if (!worker_)
        return;
    {
        std::lock_guard guard(worker_->lock);
        // Set under the lock, so the worker sees it in either of its two waits.
        worker_->stopping = true;
    }
    worker_->wake.notify_all();
    // From inside the handler the worker is waiting for us: it ends as soon as the call returns.
    if (handlerRunning_)
        stoppedWorkers_.push_back(std::move(workerThread_));
    else
        workerThread_.join();
    worker_.reset();
}

void CaptureStream::JoinStoppedWorkers()
{
    for (std::thread& worker : stoppedWorkers_)
        worker.join();
    stoppedWorkers_.clear();
}

// Runs on the stream's thread. The Worker is passed explicitly because worker_ may already belong
// to a newer worker.
void CaptureStream::RunDataReady(const std::shared_ptr<Worker>& worker)
{
    struct CallDone {
        Worker& worker;
        ~CallDone()
        {
            {
                std::lock_guard guard(worker.lock);
                worker.callPending = false;
            }
            worker.wake.notify_all();
        }
    } done{*worker};
    // Ends only this worker: its thread leaves after the call, but worker_ and workerThread_ stay
    // until the next StopNotifications.
    const auto endNotifications = [&worker] {
        std::lock_guard guard(worker->lock);
        worker->stopping = true;
    };
    {
        std::lock_guard guard(worker->lock);
        // A call posted before a stop can still arrive after it, and then does nothing.
        if (worker->stopping)
            return;
    }
    // While a handler runs, a stop from inside it must not wait for this worker (see Stop).
    struct Running {
        bool& flag;
        explicit Running(bool& running) : flag(running) { flag = true; }
        ~Running() { flag = false; }
    };

    bool lost = false;
    {
        std::lock_guard guard(ringLock_);
        // Loss is reported only once everything already captured has been read, so data-ready
        // calls hand out the remaining audio first.
        lost = deviceFailed_ && written_ == read_;
    }
    if (lost) {
        // Stopping is set before the handler runs, so the device-lost handler is called at most
        // once per worker.
        endNotifications();
        if (onDeviceLost_) {
            const Running running(handlerRunning_);
            onDeviceLost_(*this);
        }
        return;
    }
    // AvailableBytes takes ringLock_ itself, so it is called outside the guard above.
    if (!onDataReady_ || AvailableBytes() == 0)
        return;
    try {
        const Running running(handlerRunning_);
        onDataReady_(*this);
    } catch (...) {
        // Notifications end until the next start; capture itself goes on.
        endNotifications();
        throw;
    }
}

}  // namespace platform::capture
