#pragma once

#include <juce_core/juce_core.h>

// Every read and write of the plug-in's files goes through here: the files in
// the settings folder and the program, bank and map files the user picks.
namespace BinaryFile
{
    // The file at a full path; an empty path gives no file.
    juce::File fromPath (const juce::String& path);

    // Which file a path led to, and in what state: every write makes a new
    // file (a new inode), and a change in place moves the modification time,
    // so a differing identity means the file changed.
    struct Identity
    {
        bool exists = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;

        bool operator== (const Identity& other) const noexcept;
        bool operator!= (const Identity& other) const noexcept { return ! operator== (other); }
    };

    // What is at the path now: followed when it is a link, the link itself
    // when it leads nowhere; exists is false when nothing is there.
    Identity identify (const juce::File& file);

    // True when the path leads to that very file, directly or through a link.
    bool leadsTo (const juce::File& file, const Identity& identity);

    // What reading the start of a file found.
    struct Contents
    {
        bool opened = false;        // a regular file was there and could be opened
        bool unreadable = false;    // a regular file was there, but opening or reading it failed
                                    // (no descriptor free, no permission, an I/O error): no
                                    // verdict on its content, so it must not be taken for damage
        juce::int64 size = 0;       // its size then
        juce::MemoryBlock start;    // its first bytes, no more than were asked for
        Identity identity;          // what was read, or what was there when nothing could be
    };

    // Reads at most maxBytes from the start of the file. Only regular files
    // (or links to them) are opened: a FIFO would block the caller in open(),
    // and a device such as /dev/zero never ends.
    Contents readStart (const juce::File& file, size_t maxBytes);

    // Text read from a file, decoded the way JUCE decodes files (UTF-16 with a
    // byte-order mark, UTF-8, otherwise Windows-1252).
    juce::String toText (const juce::MemoryBlock& bytes);

    // Writes the data whole or not at all: to a new temporary file beside the
    // target, flushed to the disk and checked for its size, then renamed over
    // the target. A failed save leaves the previous file as it was and nothing
    // behind; what a writer killed on the way leaves is removed by the next
    // write (removeAbandonedTemporaries). The rename replaces a symbolic link
    // at the target instead of writing where it points, so the data stay in
    // the target's folder. A regular file whose mode forbids writing (no
    // write bit at all, for root too) is not replaced. Missing folders are
    // made. False for no file. When written is given, it receives the new
    // file's identity.
    bool replace (const juce::File& target, const void* data, size_t size, Identity* written = nullptr);

    // Moves whatever is at from (a file, a folder, a link) to the name to,
    // only while nothing is there; false otherwise, errno EEXIST when the
    // name was taken.
    bool moveWithoutReplacing (const juce::File& from, const juce::File& to);

    enum class Creation { created, alreadyThere, failed };

    // Writes the data as replace does, but only while nothing is at the
    // target: whatever another writer put there first is left in place.
    Creation create (const juce::File& target, const void* data, size_t size, Identity* written = nullptr);

    // The temporaries are hidden files beside their target:
    // ".<target's name>-<hex number>.tmp".
    constexpr const char* temporarySuffix = ".tmp";

    // True for such a name; of the given target's only, unless targetName is empty.
    bool isTemporaryName (const juce::String& name, const juce::String& targetName = {});

    // Removes the temporaries in the folder (of one target's, or of every
    // one's when targetName is empty) that no living writer holds: a writer
    // keeps its temporary locked (flock) until it has moved or removed it,
    // so what is unlocked was left by a writer that was killed.
    void removeAbandonedTemporaries (const juce::File& folder, const juce::String& targetName = {});
}
