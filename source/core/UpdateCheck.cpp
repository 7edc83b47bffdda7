#include "UpdateCheck.h"
#include "BinaryFile.h"
#include "MakerSite.h"
#include "PluginProcessor.h"

#include <array>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
    const juce::String ourVersion (JucePlugin_VersionString);

    // Bounds both the wait for a connection and a server that stops sending
    // (JUCE turns it into curl's low-speed limit), so every check ends.
    constexpr int connectionTimeoutMs = 10000;

    // A version text is a few bytes; nothing beyond this is read.
    constexpr int maxReplyBytes = 4096;

    // The date stamp is a dozen bytes. A first line that does not end within
    // this many cannot be a date, so nothing further is read.
    constexpr size_t maxStampBytes = 256;

    //==============================================================================
    // One request that another thread may cancel.
    class CancellableRequest
    {
    public:
        // The body of a GET for url, or an empty text when the request fails
        // or is cancelled.
        juce::String fetch (const juce::URL& url)
        {
            juce::WebInputStream stream (url, false);
            stream.withConnectionTimeout (connectionTimeoutMs);

            {
                const std::lock_guard<std::mutex> guard (lock);

                if (cancelled)
                    return {};

                current = &stream;
            }

            const juce::ScopeGuard detach { [this]
            {
                const std::lock_guard<std::mutex> guard (lock);
                current = nullptr;
            } };

            return readBody (stream);
        }

        void cancel()
        {
            const std::lock_guard<std::mutex> guard (lock);
            cancelled = true;

            if (current != nullptr)
                current->cancel();
        }

    private:
        juce::String readBody (juce::WebInputStream& stream)
        {
            if (! stream.connect (nullptr))
                return {};

            {
                // JUCE reads here, unguarded, what cancel() changes.
                const std::lock_guard<std::mutex> guard (lock);

                if (cancelled || stream.isError())
                    return {};
            }

            std::array<char, maxReplyBytes> buffer;
            int size = 0;

            while (size < maxReplyBytes)
            {
                const int numRead = stream.read (buffer.data() + size, maxReplyBytes - size);

                if (numRead <= 0)
                    break;

                size += numRead;
            }

            const std::lock_guard<std::mutex> guard (lock);

            if (cancelled) // a body cut off by a cancel is no answer
                return {};

            return juce::String::createStringFromData (buffer.data(), size);
        }

        std::mutex lock;
        juce::WebInputStream* current = nullptr;
        bool cancelled = false;
    };

    //==============================================================================
    // Owns every background check's thread. As a static of this module, its
    // destructor runs when the module unloads (or the program ends): it cancels
    // the requests still waiting and joins the threads, so no thread is left
    // running code of an unloaded module. Processors never wait for it.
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
                    result->applyReply (job->request.fetch (request));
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

        BackgroundChecks()
        {
            // JUCE's network code builds process-wide objects (curl's global
            // lock among them) on first use. Using it once here, before this
            // owner exists, makes them outlive it: its destructor still
            // cancels requests.
            juce::WebInputStream warmUp (juce::URL ("http://127.0.0.1/"), false);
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
    result.applyReply (once.fetch (request));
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
