#include "UpdateCheck.h"
#include "BinaryFile.h"
#include "CancellableRequest.h"
#include "MakerSite.h"
#include "PluginProcessor.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
    const juce::String ourVersion (JucePlugin_VersionString);

    // A version text is a few bytes; nothing beyond this is read.
    constexpr size_t maxReplyBytes = 4096;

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

        bool start (const juce::URL& request, std::shared_ptr<UpdateResult> result)
        {
            auto job = std::make_shared<Job>();

            const std::lock_guard<std::mutex> guard (lock);

            if (closed)
                return false;

            joinFinished();
            running.reserve (running.size() + 1);

            try
            {
                std::thread thread ([job, request, result]
                {
                    result->applyReply (job->request.fetch (request, maxReplyBytes));
                    job->finished = true;
                });

                running.push_back ({ std::move (thread), std::move (job) });
                return true;
            }
            catch (const std::system_error&)
            {
                return false;
            }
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
            CancellableRequest request;
            std::atomic<bool> finished { false };
        };

        struct Entry
        {
            std::thread thread;
            std::shared_ptr<Job> job;
        };

        BackgroundChecks() = default;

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
}

//==============================================================================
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

    // Used as received: a reply that goes on after the version compares greater.
    const bool isNewer = reply.compareNatural (ourVersion) > 0;
    const auto message = isNewer ? "A new update is available (version: " + reply + ")."
                                 : "You're up to date.\nVersion: " + reply;

    const std::lock_guard<std::mutex> guard (lock);
    current.state = isNewer ? UpdateState::updateAvailable : UpdateState::upToDate;
    current.message = message;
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

bool UpdateCheck::startInBackground (const juce::URL& request, std::shared_ptr<UpdateResult> result)
{
    return BackgroundChecks::getInstance().start (request, std::move (result));
}

void UpdateCheck::cancelRunningChecks()
{
    BackgroundChecks::getInstance().cancelAll();
}

void UpdateCheck::waitForRunningChecks()
{
    BackgroundChecks::getInstance().waitForAll();
}

void UpdateCheck::runUpdateCheck (Zk417_ex9AudioProcessor& processor)
{
    UpdateCheck::check (UpdateCheck::makeRequestUrl (processor.updateSiteUrl), *processor.updateResult);
}
