#include "UpdateCheck.h"
#include "BinaryFile.h"
#include "CancellableRequest.h"
#include "MakerSite.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
    const juce::String ourVersion (JucePlugin_VersionString);

    // A version text is a few bytes; nothing beyond this is read.
    constexpr size_t maxReplyBytes = 4096;

    // The most of the reply's first line that a message shows: a version
    // text, not a page that would run over the dialog.
    constexpr int maxShownReplyLength = 32;

    // The date stamp is a dozen bytes. A first line that does not end within
    // this many cannot be a date, so nothing further is read.
    constexpr size_t maxStampBytes = 256;

    //==============================================================================
    // Owns every background check's thread. As a static of this module, its
    // destructor runs when the module unloads (or the program ends): it cancels
    // the requests still waiting, which return at once wherever they wait, and
    // joins the threads, so no thread is left running code of an unloaded
    // module and unloading never waits for the network. Processors never wait
    // for it.
    class BackgroundChecks
    {
    public:
        static BackgroundChecks& getInstance()
        {
            static BackgroundChecks instance;
            return instance;
        }

        ~BackgroundChecks()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                closed = true;
            }

            cancelAll();
        }

        bool start (const juce::URL& request, const std::shared_ptr<UpdateResult>& result,
                    std::function<void()> whenAnswered)
        {
            auto job = std::make_shared<Job>();

            {
                const std::lock_guard<std::mutex> guard (lock);

                if (closed)
                    return false;

                joinFinished();
                running.reserve (running.size() + 1);

                try
                {
                    std::thread thread ([job, request, listener = std::weak_ptr<UpdateResult> (result),
                                         whenAnswered = std::move (whenAnswered)]
                    {
                        job->run (request, listener, whenAnswered);
                    });

                    running.push_back ({ std::move (thread), job });
                }
                catch (const std::system_error&)
                {
                    return false;
                }
            }

            result->cancelWhenGone (std::shared_ptr<CancellableRequest> (job, &job->request));
            return true;
        }

        void cancelAll()
        {
            auto jobs = takeAll();

            for (auto& entry : jobs)
                entry.job->request.cancel();

            for (auto& entry : jobs)
                entry.thread.join();
        }

        void waitForAll()
        {
            for (auto& entry : takeAll())
                entry.thread.join();
        }

    private:
        struct Job
        {
            void run (const juce::URL& url, const std::weak_ptr<UpdateResult>& listener,
                      const std::function<void()>& whenAnswered)
            {
                const auto reply = request.fetch (url, maxReplyBytes);

                if (const auto result = listener.lock())
                {
                    result->applyReply (reply);

                    if (whenAnswered)
                        request.runUnlessCancelled ([&] { juce::MessageManager::callAsync (whenAnswered); });
                }

                finished = true;
            }

            CancellableRequest request;
            std::atomic<bool> finished { false };
        };

        struct Entry
        {
            std::thread thread;
            std::shared_ptr<Job> job;
        };

        // libcurl and the libraries it starts are set up before this owner
        // exists, so their exit handlers run after its own: at exit, every
        // check has been cancelled and joined before they are torn down.
        BackgroundChecks()
        {
            CancellableRequest::prepareLibcurl();
        }

        std::vector<Entry> takeAll()
        {
            const std::lock_guard<std::mutex> guard (lock);
            std::vector<Entry> jobs;
            jobs.swap (running);
            return jobs;
        }

        // Called with the lock held; the threads joined here have ended.
        void joinFinished()
        {
            for (auto it = running.begin(); it != running.end();)
            {
                if (it->job->finished)
                {
                    it->thread.join();
                    it = running.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }

        std::mutex lock;
        std::vector<Entry> running;
        bool closed = false;
    };

    // The reply's first line, cut short.
    juce::String shownPartOf (const juce::String& reply)
    {
        const int lineEnd = reply.indexOfAnyOf ("\r\n");
        const auto firstLine = lineEnd < 0 ? reply : reply.substring (0, lineEnd);
        return firstLine.substring (0, maxShownReplyLength);
    }
}

//==============================================================================
UpdateResult::~UpdateResult()
{
    for (const auto& check : checksWritingHere)
        if (const auto request = check.lock())
            request->cancel();
}

UpdateState UpdateResult::getState() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current.state;
}

UpdateResult::Snapshot UpdateResult::get() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current;
}

UpdateResult::Snapshot UpdateResult::take()
{
    const std::lock_guard<std::mutex> guard (lock);
    auto shown = current;
    current.state = UpdateState::notChecked;
    return shown;
}

void UpdateResult::reset()
{
    const std::lock_guard<std::mutex> guard (lock);
    current.state = UpdateState::notChecked;
}

void UpdateResult::applyReply (const juce::String& reply)
{
    if (reply.isEmpty())
    {
        const std::lock_guard<std::mutex> guard (lock);
        current.state = UpdateState::noAnswer;
        return;
    }

    // Compared as received: a reply that goes on after the version compares greater.
    const bool isNewer = reply.compareNatural (ourVersion) > 0;
    const auto shown = shownPartOf (reply);
    const auto message = isNewer ? "A new update is available (version: " + shown + ")."
                                 : "You're up to date.\nVersion: " + shown;

    const std::lock_guard<std::mutex> guard (lock);
    current.state = isNewer ? UpdateState::updateAvailable : UpdateState::upToDate;
    current.message = message;
}

void UpdateResult::cancelWhenGone (std::weak_ptr<CancellableRequest> request)
{
    const std::lock_guard<std::mutex> guard (lock);
    checksWritingHere.erase (std::remove_if (checksWritingHere.begin(), checksWritingHere.end(),
                                             [] (const auto& check) { return check.expired(); }),
                             checksWritingHere.end());
    checksWritingHere.push_back (std::move (request));
}

//==============================================================================
juce::String UpdateCheck::getTodayText()
{
    return juce::Time::getCurrentTime().toString (true, false);
}

bool UpdateCheck::isDue (const juce::File& stampFile, const juce::String& today)
{
    bool due = true;
    const auto stamp = BinaryFile::readStart (stampFile, maxStampBytes);

    if (stamp.opened)
    {
        const auto text = BinaryFile::toText (stamp.start);
        const int lineEnd = text.indexOfAnyOf ("\r\n");
        const auto firstLine = lineEnd < 0 ? text : text.substring (0, lineEnd);
        due = firstLine != today;
    }

    // Whole or not at all: a full disk keeps the previous date.
    BinaryFile::replace (stampFile, today.toRawUTF8(), today.getNumBytesAsUTF8());
    return due;
}

juce::URL UpdateCheck::makeRequestUrl (const juce::String& siteUrl)
{
    return juce::URL (siteUrl.trimCharactersAtEnd ("/") + "/verifyversion.asp?PID=" + makerProductId);
}

void UpdateCheck::check (const juce::URL& request, UpdateResult& result)
{
    CancellableRequest once;
    result.applyReply (once.fetch (request, maxReplyBytes));
}

bool UpdateCheck::startInBackground (const juce::URL& request, std::shared_ptr<UpdateResult> result,
                                     std::function<void()> whenAnswered)
{
    return BackgroundChecks::getInstance().start (request, result, std::move (whenAnswered));
}

void UpdateCheck::cancelRunningChecks()
{
    BackgroundChecks::getInstance().cancelAll();
}

void UpdateCheck::waitForRunningChecks()
{
    BackgroundChecks::getInstance().waitForAll();
}
