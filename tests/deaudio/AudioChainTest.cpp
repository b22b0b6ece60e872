/*
 * Tests how buffers travel from a subject helper to observer helpers. A component answers
 * QueryAudioSubject or QueryAudioObserver with helpers it owns. An observer joins a source through
 * SetAudioSource, and NotifyObservers calls each attached observer's data handler in turn, with
 * the subject helper as sender. The tests cover attach order, changes to the list during a pass,
 * duplicate entries, failures with and without an error handler, refused sources, detaching when
 * either end is destroyed, and filters that are both ends at once.
 */
#include "deaudio/TdeAudioObserver.h"
#include "deaudio/TdeAudioSubject.h"
#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Emits buffers through a subject helper.
class Source : public QObject, public IdeAudioInterfaces {
public:
    // Only the subject query is answered, so a Source can be observed but cannot observe.
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    // The subject passes itself as sender and sends the value as four raw bytes.
    void Emit(std::int32_t value) { subject.NotifyObservers(&subject, &value, sizeof value); }

    TdeWaveFormat format;
    // Declared after format, so the format exists when the subject takes its address.
    TdeAudioSubject subject{this, &format};
};

// Logs what it receives, then runs an optional action.
class Sink : public QObject, public IdeAudioInterfaces {
public:
    Sink(std::string name, std::vector<std::string>& log) : name_(std::move(name))
    {
        // The handler logs "name:value", keeps the sender and then runs onReceive. Tests use
        // onReceive to change attachments or to throw in the middle of a pass.
        observer.SetDataHandler([this, &log](IdeAudioSubject* sender, const void* data,
                                             std::int32_t size) {
            EXPECT_EQ(size, 4);
            log.push_back(name_ + ":" + std::to_string(*static_cast<const std::int32_t*>(data)));
            lastSender = sender;
            if (onReceive)
                onReceive();
        });
    }
    IdeAudioObserver* QueryAudioObserver() override { return &observer; }

    TdeAudioObserver observer{this};
    std::function<void()> onReceive;
    IdeAudioSubject* lastSender = nullptr;

private:
    std::string name_;
};

// Both ends of the chain at once, as a converter is.
class Filter : public Source {
public:
    // Adding an observer makes the filter answer both queries.
    IdeAudioObserver* QueryAudioObserver() override { return &observer; }
    TdeAudioObserver observer{this};
};

using Log = std::vector<std::string>;

class AudioChain : public testing::Test {
protected:
    // The log is declared before the sinks, so it outlives the reference each sink holds.
    Log log;
    Source source;
    Sink a{"a", log};
    Sink b{"b", log};
    Sink c{"c", log};
};

}  // namespace

// The sender is the subject helper, and its format is the source's own format object, not a copy.
TEST_F(AudioChain, BuffersReachObserversInAttachOrderWithTheHelperAsSender)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    source.Emit(1);
    EXPECT_EQ(log, (Log{"a:1", "b:1"}));
    EXPECT_EQ(a.lastSender, &source.subject);
    EXPECT_EQ(&a.lastSender->GetFormat(), &source.format);
}

TEST_F(AudioChain, SelfDetachDoesNotSkipTheNextObserver)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    // a detaches itself during its own call, yet b still gets 1, and a gets nothing from the
    // second buffer.
    a.onReceive = [&] { a.observer.SetAudioSource(nullptr); };
    source.Emit(1);
    source.Emit(2);
    EXPECT_EQ(log, (Log{"a:1", "b:1", "b:2"}));
}

TEST_F(AudioChain, ObserverAttachedDuringAPassIsCalledInIt)
{
    a.observer.SetAudioSource(&source);
    // c is attached during the pass and still receives that same buffer. The check keeps it from
    // being attached twice.
    a.onReceive = [&] {
        if (!c.observer.AudioSource())
            c.observer.SetAudioSource(&source);
    };
    source.Emit(1);
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
}

TEST_F(AudioChain, DoubleAttachDeliversTwiceAndOneDetachRemovesOneEntry)
{
    a.observer.SetAudioSource(&source);
    // Attach adds a second entry for a, so a gets buffer 1 twice. One Detach removes one entry, so
    // buffer 2 arrives once.
    source.subject.Attach(&a.observer);
    source.Emit(1);
    source.subject.Detach(&a.observer);
    source.Emit(2);
    EXPECT_EQ(log, (Log{"a:1", "a:1", "a:2"}));
}

TEST_F(AudioChain, SettingTheSameSourceAgainMovesTheObserverToTheEnd)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    // Setting the same source again moves a behind b without adding an entry.
    a.observer.SetAudioSource(&source);
    source.Emit(1);
    EXPECT_EQ(log, (Log{"b:1", "a:1"}));
    EXPECT_EQ(source.subject.ObserverCount(), 2);
}

TEST_F(AudioChain, ObserverFailureWithoutHandlerEndsThePassAtTheEmitter)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    a.onReceive = [] { throw EACMError("observer failed"); };
    // Without a handler, the exception leaves Emit and b is never called.
    EXPECT_THROW(source.Emit(1), EACMError);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(AudioChain, HandlerThatClearsRaiseExceptionLetsThePassGoOn)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    a.onReceive = [] { throw EACMError("observer failed"); };
    std::vector<std::string> reported;
    // The handler gets the subject, the failing observer and the error, with raiseException set to
    // true. Clearing it drops the error and lets the pass go on to b.
    source.subject.SetOnObserverError([&](IdeAudioSubject* sender, IdeAudioObserver* observer,
                                          platform::Exception& error, bool& raiseException) {
        EXPECT_TRUE(raiseException) << "starts as true";
        EXPECT_EQ(sender, &source.subject);
        EXPECT_EQ(observer, &a.observer);
        reported.push_back(error.Message());
        raiseException = false;
    });
    EXPECT_NO_THROW(source.Emit(1));
    EXPECT_EQ(log, (Log{"a:1", "b:1"}));
    EXPECT_EQ(reported, std::vector<std::string>{"observer failed"});
}

TEST_F(AudioChain, HandlerThatKeepsRaiseExceptionStillEndsThePass)
{
    a.observer.SetAudioSource(&source);
    b.observer.SetAudioSource(&source);
    a.onReceive = [] { throw EACMError("observer failed"); };
    int calls = 0;
    source.subject.SetOnObserverError(
        [&](IdeAudioSubject*, IdeAudioObserver*, platform::Exception&, bool&) { ++calls; });
    EXPECT_THROW(source.Emit(1), EACMError);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(AudioChain, InvalidSourcesAreRefusedAndTheOldSourceKeepsDelivering)
{
    a.observer.SetAudioSource(&source);
    QObject plainComponent;
    // A plain QObject and a Sink that only has an observer both lack a subject and are refused,
    // and so is a filter trying to observe itself. None of these attempts detaches the earlier
    // source.
    try {
        a.observer.SetAudioSource(&plainComponent);
        FAIL();
    } catch (const EACMError& error) {
        EXPECT_EQ(error.Message(), "The selected component is not an audio subject.");
    }
    try {
        a.observer.SetAudioSource(&b);  // an observer only
        FAIL();
    } catch (const EACMError& error) {
        EXPECT_EQ(error.Message(), "The selected component is not an audio subject.");
    }
    Filter filter;
    try {
        filter.observer.SetAudioSource(&filter);
        FAIL();
    } catch (const EACMError& error) {
        EXPECT_EQ(error.Message(), "Component cannot observe itself.");
    }
    EXPECT_EQ(a.observer.AudioSource(), &source);
    source.Emit(1);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(AudioChain, DestroyedSourceNeverStaysAttached)
{
    auto doomed = std::make_unique<Source>();
    a.observer.SetAudioSource(doomed.get());
    // Destroying the source resets the observer's source to null.
    doomed.reset();
    EXPECT_EQ(a.observer.AudioSource(), nullptr);
    a.observer.SetAudioSource(&source);  // and the observer goes on working
    source.Emit(1);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(AudioChain, DestroyedObserverLeavesTheSourcesList)
{
    auto doomed = std::make_unique<Sink>("d", log);
    doomed->observer.SetAudioSource(&source);
    a.observer.SetAudioSource(&source);
    // Destroying an attached observer removes its entry from the subject.
    doomed.reset();
    EXPECT_EQ(source.subject.ObserverCount(), 1);
    source.Emit(1);
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST_F(AudioChain, SenderAnswersForEveryInterfaceOfTheEmittingComponent)
{
    Filter filter;
    a.observer.SetAudioSource(&filter);
    filter.Emit(1);
    ASSERT_NE(a.lastSender, nullptr);
    // The sender answers for the whole filter, and the filter's observer helper also answers with
    // the filter's subject. A sink's observer answers the subject query with null.
    EXPECT_EQ(a.lastSender->QueryAudioSubject(), &filter.subject);
    EXPECT_EQ(a.lastSender->QueryAudioObserver(), &filter.observer);
    EXPECT_EQ(filter.observer.QueryAudioSubject(), &filter.subject);
    EXPECT_EQ(a.observer.QueryAudioSubject(), nullptr);
}

TEST_F(AudioChain, ChainsPassBuffersOnThroughFilters)
{
    Filter filter;
    // The filter's handler sends ten times the value through its own subject during the source's
    // pass, so a receives 20.
    filter.observer.SetDataHandler([&](IdeAudioSubject*, const void* data, std::int32_t) {
        filter.Emit(*static_cast<const std::int32_t*>(data) * 10);
    });
    filter.observer.SetAudioSource(&source);
    a.observer.SetAudioSource(&filter);
    source.Emit(2);
    EXPECT_EQ(log, (Log{"a:20"}));
}
