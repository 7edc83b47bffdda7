#include "BinaryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BinaryFile
{
    namespace
    {
        class Descriptor
        {
        public:
            explicit Descriptor (int fileDescriptor) noexcept : fd (fileDescriptor) {}
            ~Descriptor() { close(); }

            bool close() noexcept
            {
                const auto result = fd >= 0 ? ::close (fd) : 0;
                fd = -1;
                return result == 0;
            }

            int fd;

            Descriptor (const Descriptor&) = delete;
            Descriptor& operator= (const Descriptor&) = delete;
        };

        bool isRegularFile (const char* path) noexcept
        {
            struct stat info;
            return ::stat (path, &info) == 0 && S_ISREG (info.st_mode);
        }

        // The bytes read before the end of the file; failed is set when a
        // read error, not the end, stopped it.
        size_t readFully (int fd, char* dest, size_t size, bool& failed) noexcept
        {
            size_t total = 0;
            failed = false;

            while (total < size)
            {
                const auto got = ::read (fd, dest + total, size - total);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got < 0)
                    failed = true;

                if (got <= 0)
                    break;

                total += (size_t) got;
            }

            return total;
        }

        bool writeFully (int fd, const char* data, size_t size) noexcept
        {
            while (size > 0)
            {
                const auto written = ::write (fd, data, size);

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                    return false;

                data += written;
                size -= (size_t) written;
            }

            return true;
        }

        Identity identityOf (const struct stat& info) noexcept
        {
            Identity identity;
            identity.exists = true;
            identity.device = (juce::uint64) info.st_dev;
            identity.inode = (juce::uint64) info.st_ino;
            identity.size = (juce::int64) info.st_size;
            identity.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
            identity.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
            return identity;
        }

        // Any thread may write at any time: the name's number comes from the
        // kernel, or failing that from the process id and a shared counter.
        juce::uint64 temporaryNumber() noexcept
        {
            juce::uint64 number = 0;

            if (::getrandom (&number, sizeof (number), GRND_NONBLOCK) == (ssize_t) sizeof (number))
                return number;

            static std::atomic<juce::uint64> counter { 0 };
            return ((juce::uint64) ::getpid() << 32) ^ (juce::uint64) juce::Time::getHighResolutionTicks()
                     ^ (counter.fetch_add (1) * 0x9e3779b97f4a7c15ull);
        }

        juce::String hiddenSibling (const juce::File& file, const char* suffix)
        {
            return file.getSiblingFile ("." + file.getFileName() + "-"
                                          + juce::String::toHexString ((juce::int64) temporaryNumber()) + suffix)
                       .getFullPathName();
        }

        bool sameFile (const struct stat& a, const struct stat& b) noexcept
        {
            return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        }

        // The path names the very file open at fd.
        bool namesFileOpenAt (const char* path, int fd) noexcept
        {
            struct stat named, open;
            return ::lstat (path, &named) == 0 && ::fstat (fd, &open) == 0 && sameFile (named, open);
        }

        // A new hidden file beside the target; O_EXCL never reuses one that
        // exists, O_NOFOLLOW never writes through a link. It is locked from
        // the start until its writer is done with it, so that no cleaner takes
        // it for one a killed writer left (removeAbandonedTemporaries). When a
        // cleaner came first and removed the name, another name is taken.
        int createTemporaryBeside (const juce::File& target, juce::String& temporaryPath)
        {
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                temporaryPath = hiddenSibling (target, temporarySuffix);
                const auto fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

                if (fd < 0 && errno == EEXIST)
                    continue;

                if (fd < 0)
                    return -1;

                if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                {
                    if (namesFileOpenAt (temporaryPath.toRawUTF8(), fd))
                        return fd;
                }
                else if (errno != EWOULDBLOCK)
                {
                    return fd; // no locks on this file system: no cleaner can lock it either
                }

                ::close (fd);
            }

            return -1;
        }

        // Modes tell whether a file may be written, also for root, to whom
        // access() says yes to everything: a file without any write bit
        // (chmod 444) is read-only for every user.
        bool mayReplace (const juce::File& target)
        {
            struct stat info;
            const auto path = target.getFullPathName();

            if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return true; // nothing there, or a link or something else that the rename replaces

            if (::geteuid() == 0)
                return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;

            return ::access (path.toRawUTF8(), W_OK) == 0;
        }

        // A whole copy of the data beside the target, flushed to the disk. It
        // stays open, and so locked, until it has been moved or removed.
        class Temporary
        {
        public:
            Temporary (const juce::File& target, const void* data, size_t size, Identity* written)
            {
                if (target == juce::File() || ! target.getParentDirectory().createDirectory().wasOk())
                    return;

                removeAbandonedTemporaries (target.getParentDirectory(), target.getFileName());

                juce::String candidate;
                file.fd = createTemporaryBeside (target, candidate);

                if (file.fd < 0)
                    return;

                struct stat info;
                const bool whole = writeFully (file.fd, static_cast<const char*> (data), size)
                                    && ::fsync (file.fd) == 0
                                    && ::fstat (file.fd, &info) == 0
                                    && (juce::uint64) info.st_size == (juce::uint64) size;

                if (! whole)
                {
                    ::unlink (candidate.toRawUTF8());
                    return;
                }

                // A rename keeps the inode and the time, so this is the file's identity at the target too.
                if (written != nullptr)
                    *written = identityOf (info);

                path = candidate;
            }

            // Removes the temporary file when it was not moved, then lets go of it.
            ~Temporary()
            {
                if (path.isNotEmpty())
                    ::unlink (path.toRawUTF8());
            }

            bool isWritten() const noexcept { return path.isNotEmpty(); }
            const char* getPath() const { return path.toRawUTF8(); }
            void moved() { path = {}; }

            Temporary (const Temporary&) = delete;
            Temporary& operator= (const Temporary&) = delete;

        private:
            Descriptor file { -1 };
            juce::String path;
        };

        // Removes the name from, but only while it still names the file that
        // was linked to its new place: another writer may have put a new file
        // there since, which must stay. The name is first moved to a private
        // one, so that what is compared is what goes.
        void unlinkIfStillLinkedTo (const juce::File& from, const struct stat& linked)
        {
            const auto source = from.getFullPathName();
            const auto aside = hiddenSibling (from, ".moving");

            if (::rename (source.toRawUTF8(), aside.toRawUTF8()) != 0)
                return; // gone already

            struct stat moved;

            if (::lstat (aside.toRawUTF8(), &moved) == 0 && sameFile (moved, linked))
            {
                ::unlink (aside.toRawUTF8());
                return;
            }

            // Another writer's file goes back; when a newer one is there by
            // now, it stays under the private name rather than being lost.
            if (::link (aside.toRawUTF8(), source.toRawUTF8()) == 0)
                ::unlink (aside.toRawUTF8());
            else if (errno != EEXIST && ::lstat (source.toRawUTF8(), &moved) != 0)
                ::rename (aside.toRawUTF8(), source.toRawUTF8());
        }
    }

    bool Identity::operator== (const Identity& other) const noexcept
    {
        if (! exists || ! other.exists)
            return exists == other.exists;

        return device == other.device && inode == other.inode && size == other.size
                && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }

    Identity identify (const juce::File& file)
    {
        if (file == juce::File())
            return {};

        struct stat info;
        const auto path = file.getFullPathName();

        if (::stat (path.toRawUTF8(), &info) == 0 || ::lstat (path.toRawUTF8(), &info) == 0)
            return identityOf (info);

        return {};
    }

    bool leadsTo (const juce::File& file, const Identity& identity)
    {
        if (! identity.exists || file == juce::File())
            return false;

        struct stat info;
        const auto path = file.getFullPathName();

        return (::stat (path.toRawUTF8(), &info) == 0 && identityOf (info) == identity)
                || (::lstat (path.toRawUTF8(), &info) == 0 && identityOf (info) == identity);
    }

    bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto source = from.getFullPathName();
        const auto destination = to.getFullPathName();

        if (::renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, destination.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return true;

        // File systems without the flag: a hard link fails where a name is
        // taken; where there are no hard links either, look first, then rename.
        if (errno != EINVAL && errno != ENOSYS)
            return false;

        if (::link (source.toRawUTF8(), destination.toRawUTF8()) == 0)
        {
            struct stat linked;

            if (::lstat (destination.toRawUTF8(), &linked) == 0)
                unlinkIfStillLinkedTo (from, linked);

            return true;
        }

        if (errno == EEXIST)
            return false;

        struct stat info;

        if (::lstat (destination.toRawUTF8(), &info) == 0)
        {
            errno = EEXIST;
            return false;
        }

        return ::rename (source.toRawUTF8(), destination.toRawUTF8()) == 0;
    }

    juce::File fromPath (const juce::String& path)
    {
        if (path.isEmpty())
            return {};

        // juce::File takes only absolute paths; anything else is taken from the working folder.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    Contents readStart (const juce::File& file, size_t maxBytes)
    {
        Contents contents;

        if (file == juce::File())
            return contents;

        const auto path = file.getFullPathName();

        // Checked before opening, so that no FIFO or device is ever opened,
        // and again on what was opened, in case the path changed in between.
        contents.identity = identify (file);

        if (! isRegularFile (path.toRawUTF8()))
            return contents;

        const Descriptor in (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info;

        if (in.fd < 0 || ::fstat (in.fd, &info) != 0)
        {
            contents.unreadable = true;
            return contents;
        }

        if (! S_ISREG (info.st_mode))
            return contents;

        contents.identity = identityOf (info);

        const auto wanted = (size_t) juce::jmin ((juce::uint64) maxBytes, (juce::uint64) juce::jmax ((off_t) 0, info.st_size));
        bool readFailed = false;
        contents.start.setSize (wanted);
        contents.start.setSize (readFully (in.fd, static_cast<char*> (contents.start.getData()), wanted, readFailed));

        if (readFailed)
        {
            contents.unreadable = true;
            contents.start.reset();
            return contents;
        }

        contents.opened = true;
        contents.size = (juce::int64) info.st_size;
        return contents;
    }

    juce::String toText (const juce::MemoryBlock& bytes)
    {
        // JUCE's decoder may look a few bytes past a malformed UTF-8 sequence
        // at the end; zeros there stop it.
        constexpr size_t padding = 4;
        juce::HeapBlock<char> padded (bytes.getSize() + padding, true);
        bytes.copyTo (padded, 0, bytes.getSize());
        return juce::String::createStringFromData (padded, (int) bytes.getSize());
    }

    bool replace (const juce::File& target, const void* data, size_t size, Identity* written)
    {
        if (! mayReplace (target))
            return false;

        Temporary temporary (target, data, size, written);

        if (! temporary.isWritten())
            return false;

        if (::rename (temporary.getPath(), target.getFullPathName().toRawUTF8()) != 0)
            return false;

        temporary.moved();
        return true;
    }

    Creation create (const juce::File& target, const void* data, size_t size, Identity* written)
    {
        Temporary temporary (target, data, size, written);

        if (! temporary.isWritten())
            return Creation::failed;

        if (moveWithoutReplacing (juce::File (temporary.getPath()), target))
        {
            temporary.moved();
            return Creation::created;
        }

        return errno == EEXIST ? Creation::alreadyThere : Creation::failed;
    }

    bool isTemporaryName (const juce::String& name, const juce::String& targetName)
    {
        if (! name.startsWithChar ('.') || ! name.endsWith (temporarySuffix))
            return false;

        const auto stem = name.substring (1, name.length() - (int) std::strlen (temporarySuffix));
        const auto dash = stem.lastIndexOfChar ('-');
        const auto number = stem.substring (dash + 1);

        return dash > 0 && number.isNotEmpty() && number.length() <= 16
                && number.containsOnly ("0123456789abcdef")
                && (targetName.isEmpty() || stem.substring (0, dash) == targetName);
    }

    void removeAbandonedTemporaries (const juce::File& folder, const juce::String& targetName)
    {
        const auto folderPath = folder.getFullPathName();
        DIR* listing = ::opendir (folderPath.toRawUTF8());

        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir (listing))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (! isTemporaryName (name, targetName))
                continue;

            const auto path = folder.getChildFile (name).getFullPathName();
            const Descriptor file (::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            struct stat info;

            // A writer holds its temporary locked until it is done with it; a
            // name that changed hands since it was opened is not touched.
            if (file.fd >= 0 && ::fstat (file.fd, &info) == 0 && S_ISREG (info.st_mode)
                && ::flock (file.fd, LOCK_EX | LOCK_NB) == 0
                && namesFileOpenAt (path.toRawUTF8(), file.fd))
                ::unlink (path.toRawUTF8());
        }

        ::closedir (listing);
    }
}
