#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CancellableRequest;

// Result code of an update check.
enum class UpdateState : int
{
    notChecked      = -1,   // nothing to show (also once the editor has shown a result)
    noAnswer        =  0,   // the server gave no text
    updateAvailable =  1,   // the server's version is newer than ours
    upToDate        =  2    // the server's version is not newer than ours
};

//==============================================================================
// The last update check's state and message, always read and written as a pair.
// The processor owns it; a running check only listens for it, and is cancelled
// when the last owner lets it go: nobody is left to hear its answer. Message
// thread and update threads only; the audio thread never touches it.
class UpdateResult
{
public:
    struct Snapshot
    {
        UpdateState state = UpdateState::notChecked;
        juce::String message;
    };

    UpdateResult() = default;
    ~UpdateResult();

    UpdateState getState() const;
    Snapshot get() const;

    // Returns the result and marks it shown (state back to notChecked) in one
    // step, so a check finishing in between is never lost unseen.
    Snapshot take();

    // State back to notChecked; the message stays.
    void reset();

    // Turns the server's reply into the state and message. An empty reply
    // means no answer and keeps the previous message. The reply is compared
    // whole; the message shows its first line only, cut short.
    void applyReply (const juce::String& reply);

    // The request of a check that writes here; cancelled when this goes.
    void cancelWhenGone (std::weak_ptr<CancellableRequest> request);

private:
    mutable std::mutex lock;
    Snapshot current;
    std::vector<std::weak_ptr<CancellableRequest>> checksWritingHere;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateResult)
};

//==============================================================================
namespace UpdateCheck
{
    // Today's local date as "tmp.bin" holds it, e.g. "7 Mar 2021".
    juce::String getTodayText();

    // The daily gate: true when the stamp file is missing, is no regular file,
    // or its first line is not today. Leaves the file holding today whenever it
    // can be written, and the previous stamp whole when it cannot.
    bool isDue (const juce::File& stampFile, const juce::String& today);

    // The version query on a site given as "scheme://host[:port]".
    juce::URL makeRequestUrl (const juce::String& siteUrl);

    // Asks the server now, on the calling thread, and leaves the answer in
    // result. Blocks until the server answers or the connection times out.
    void check (const juce::URL& request, UpdateResult& result);

    // Starts a check on a thread of its own and returns at once; the answer
    // goes into result, for as long as anyone else holds result: once nobody
    // does, the check is cancelled. When given, whenAnswered then runs on the
    // message thread (never for a cancelled check). False when no thread
    // could be started.
    bool startInBackground (const juce::URL& request, std::shared_ptr<UpdateResult> result,
                            std::function<void()> whenAnswered = {});

    // Background checks never outlive the module: when it unloads, every check
    // still waiting for its server is cancelled (its result reads noAnswer) and
    // its thread joined. Tests call these directly.
    void cancelRunningChecks();
    void waitForRunningChecks();
}
