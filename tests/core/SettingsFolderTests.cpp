// What the processor does with whatever it finds in the settings folder:
// nothing there may stop it from starting, and nothing the user had is lost.

#include "BinaryFile.h"
#include "FactoryBank.h"
#include "FolderLock.h"
#include "PluginProcessor.h"
#include "../support/ChildProcesses.h"
#include "../support/ScratchHome.h"
#include "../support/ScratchSettings.h"
#include "../support/StartBarrier.h"
#include "UnusableFile.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ScratchSettings;

namespace
{
    const char* const settingsName = "Settings.xml";
    const char* const mapName = "MidiMap.xml";
    const char* const bankName = "ZK417_DefaultBank.ZK417Bank";
    const char* const stampName = "tmp.bin";

    // Today's stamp, so that the processors built here start no update check.
    void writeTodaysStamp()
    {
        writeBytes (file (stampName), UpdateCheck::getTodayText().toStdString());
    }

    mode_t typeAt (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
    }

    bool isRegularFile (const juce::File& f)   { return typeAt (f) == S_IFREG; }

    void makeFifo (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0) << f.getFullPathName();
    }

    void makeLink (const juce::File& at, const juce::String& pointingTo)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (::symlink (pointingTo.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    }

    // Builds and destroys a processor on a thread of its own. False when that
    // did not end within the time: then the FIFOs given are opened for writing
    // once, which releases a reader that waits in open(), so the thread can end.
    bool processorLivesAndEnds (const std::vector<juce::File>& fifos = {})
    {
        auto done = std::async (std::launch::async, [] { Zk417_ex9AudioProcessor processor; });

        if (done.wait_for (std::chrono::seconds (20)) == std::future_status::ready)
            return true;

        while (done.wait_for (std::chrono::milliseconds (100)) != std::future_status::ready)
        {
            for (const auto& fifo : fifos)
            {
                const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

                if (fd >= 0)
                    ::close (fd);
            }
        }

        return false;
    }

    std::string factoryBytes()
    {
        return std::string (static_cast<const char*> (FactoryBank::getData()), FactoryBank::getSize());
    }

    juce::StringArray keptCopies()
    {
        juce::StringArray kept;

        for (const auto& name : childNames())
            if (name.contains (".unusable-"))
                kept.add (name);

        return kept;
    }

    // What the processor leaves at each name when it found nothing usable there.
    void expectFreshFile (const char* name)
    {
        const auto target = file (name);
        ASSERT_TRUE (isRegularFile (target)) << name;
        const auto text = readBytes (target);

        if (juce::String (name) == bankName)
            EXPECT_TRUE (text == factoryBytes()) << name;
        else if (juce::String (name) == settingsName)
            EXPECT_NE (text.find ("<SETTING ID=\"glb_olv\" Value=\"2\">"), std::string::npos) << name;
        else if (juce::String (name) == mapName)
            EXPECT_NE (text.find ("<PARAM ID=\"st_wide\" CC=\"-1\""), std::string::npos) << name;
        else
            EXPECT_EQ (text, UpdateCheck::getTodayText().toStdString()) << name;
    }

    using SettingsFolder = Fixture;
}

//==============================================================================
// A FIFO made the processor wait in open() for ever; a link to /dev/zero made
// it read until memory ran out. Only regular files are opened now.
TEST_F (SettingsFolder, NothingThereStopsTheProcessorFromStarting)
{
    enum class Kind { fifo, linkToFifo, linkToDevZero, linkToFolder };
    const Kind kinds[] = { Kind::fifo, Kind::linkToFifo, Kind::linkToDevZero, Kind::linkToFolder };
    const char* const kindNames[] = { "FIFO", "link to a FIFO", "link to /dev/zero", "link to a folder" };
    const char* const names[] = { settingsName, mapName, bankName, stampName };

    const juce::File elsewhere = folder().getSiblingFile ("elsewhere");

    for (const auto* name : names)
    {
        for (const auto kind : kinds)
        {
            const auto what = juce::String (name) + ", " + kindNames[(int) kind];
            SCOPED_TRACE (what);
            folder().deleteRecursively();
            elsewhere.deleteRecursively();
            elsewhere.createDirectory();

            if (juce::String (name) != stampName)
                writeTodaysStamp();

            const auto target = file (name);
            const auto outsideFifo = elsewhere.getChildFile ("fifo");
            std::vector<juce::File> fifos;

            switch (kind)
            {
                case Kind::fifo:          makeFifo (target); fifos.push_back (target); break;
                case Kind::linkToFifo:    makeFifo (outsideFifo); makeLink (target, outsideFifo.getFullPathName()); fifos.push_back (outsideFifo); break;
                case Kind::linkToDevZero: makeLink (target, "/dev/zero"); break;
                case Kind::linkToFolder:  makeLink (target, elsewhere.getFullPathName()); break;
            }

            const auto typeFound = typeAt (target);

            ASSERT_TRUE (processorLivesAndEnds (fifos)) << "construction waited for ever";

            // The processor has written its own file in place of what it found.
            expectFreshFile (name);

            // What was there is kept beside it (the stamp holds nothing of the user's).
            if (juce::String (name) != stampName)
            {
                EXPECT_EQ (typeAt (UnusableFile::keptName (target, 1)), typeFound);
            }

            if (kind == Kind::linkToFifo)
            {
                EXPECT_EQ (typeAt (outsideFifo), (mode_t) S_IFIFO) << "what a link pointed to is left alone";
            }
        }
    }

    elsewhere.deleteRecursively();
}

//==============================================================================
// A file that is there but cannot be used was overwritten by the factory bank
// at once, or by the defaults at shut-down.
TEST_F (SettingsFolder, UnusableFilesAreKeptBesideTheNewOnes)
{
    const auto bank = factoryBytes();
    const auto goodSettings = std::string ("<ZK417SETTINGS><SETTING ID=\"glb_olv\" Value=\"4\"/></ZK417SETTINGS>");

    const struct { const char* name; const char* what; std::string content; } cases[] = {
        { bankName,     "one byte too many",        bank + "x" },
        { bankName,     "cut in half",              bank.substr (0, bank.size() / 2) },
        { bankName,     "wrong magic",              "XXXX" + bank.substr (4) },
        { bankName,     "empty",                    "" },
        { settingsName, "not XML",                  "glb_olv=4\n" },
        { settingsName, "cut short",                goodSettings.substr (0, 30) },
        { settingsName, "another root",             "<ZK417MIDIMAP/>" },
        { settingsName, "an entity declaration",    "<!DOCTYPE x [<!ENTITY a \"4\">]>" + goodSettings },
        { mapName,      "binary garbage",           std::string ("\x00\xff\x3c\x9a", 4) },
        { mapName,      "far too large",            "<ZK417MIDIMAP>" + std::string (100000, ' ') + "</ZK417MIDIMAP>" },
        { mapName,      "nested far too deep",      "<ZK417MIDIMAP>" + juce::String::repeatedString ("<a>", 1000).toStdString() },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.name) + ", " + c.what;
        SCOPED_TRACE (what);
        folder().deleteRecursively();
        writeTodaysStamp();

        if (c.content.empty())
        {
            ASSERT_TRUE (file (c.name).create().wasOk()); // writing no bytes would delete it
        }
        else
        {
            writeBytes (file (c.name), c.content);
        }

        ASSERT_TRUE (processorLivesAndEnds());
        ASSERT_TRUE (UnusableFile::keptName (file (c.name), 1).existsAsFile());

        EXPECT_TRUE (readBytes (UnusableFile::keptName (file (c.name), 1)) == c.content);
        EXPECT_EQ (keptCopies(), juce::StringArray (UnusableFile::keptName (file (c.name), 1).getFileName()));
        expectFreshFile (c.name);
    }
}

// Unreadable files: as root, permissions do not stop reads, so a folder in
// the file's place stands for a file that is not a regular file. A regular
// file that cannot be opened (no permission) is no damage: it is left as it
// is, when the tests run as another user.
TEST_F (SettingsFolder, UnreadableFilesAreKeptBesideTheNewOnes)
{
    for (const auto* name : { settingsName, mapName, bankName })
    {
        SCOPED_TRACE (name);
        folder().deleteRecursively();
        writeTodaysStamp();
        writeBytes (file (name).getChildFile ("inside"), "the user's");

        ASSERT_TRUE (processorLivesAndEnds());

        EXPECT_EQ (readBytes (UnusableFile::keptName (file (name), 1).getChildFile ("inside")), "the user's");
        expectFreshFile (name);

        if (geteuid() != 0)
        {
            file (name).deleteFile();
            writeBytes (file (name), "the user's");
            ASSERT_EQ (::chmod (file (name).getFullPathName().toRawUTF8(), 0), 0);

            ASSERT_TRUE (processorLivesAndEnds());

            EXPECT_FALSE (UnusableFile::keptName (file (name), 2).exists());
            ::chmod (file (name).getFullPathName().toRawUTF8(), 0644);
            EXPECT_EQ (readBytes (file (name)), "the user's");
        }
    }
}

TEST_F (SettingsFolder, AKeptCopyIsNeverOverwritten)
{
    writeTodaysStamp();
    const auto target = file (settingsName);

    // The user's own files under the first two names, one of them a folder.
    writeBytes (UnusableFile::keptName (target, 1), "one");
    UnusableFile::keptName (target, 2).createDirectory();

    for (int round = 3; round <= 5; ++round)
    {
        const auto content = "round " + std::to_string (round);
        writeBytes (target, content);
        ASSERT_TRUE (processorLivesAndEnds());
        EXPECT_EQ (readBytes (UnusableFile::keptName (target, round)), content);
    }

    EXPECT_EQ (readBytes (UnusableFile::keptName (target, 1)), "one");
    EXPECT_TRUE (UnusableFile::keptName (target, 2).isDirectory());
    EXPECT_EQ (UnusableFile::keptName (file (bankName), 1).getFileName(), "ZK417_DefaultBank.unusable-1.ZK417Bank");
    EXPECT_EQ (UnusableFile::keptName (target, 12).getFileName(), "Settings.unusable-12.xml");
}

TEST_F (SettingsFolder, UsableAndMissingFilesAreNotMoved)
{
    writeTodaysStamp();
    ASSERT_TRUE (processorLivesAndEnds()); // writes all four
    const auto written = childNames();
    ASSERT_EQ (written, juce::StringArray ({ mapName, settingsName, bankName, stampName }));

    ASSERT_TRUE (processorLivesAndEnds());
    EXPECT_EQ (childNames(), written);

    // A settings file reached through a link is read where the link points.
    const auto outside = folder().getSiblingFile ("linked-settings.xml");
    writeBytes (outside, "<ZK417SETTINGS><SETTING ID=\"glb_stt\" Value=\"0\"/></ZK417SETTINGS>");
    file (settingsName).deleteFile();
    makeLink (file (settingsName), outside.getFullPathName());
    {
        Zk417_ex9AudioProcessor processor;
        EXPECT_EQ (processor.globalSettings[showToolTipsSetting].load(), 0);
    }
    EXPECT_TRUE (keptCopies().isEmpty());
    outside.deleteFile();
}

//==============================================================================
// A dangling link named like one of the files made the write create a file
// wherever the link pointed. The link is replaced instead; one at the bank's
// name, which leads to no bank, is kept aside first like any bank file that
// cannot be used.
TEST_F (SettingsFolder, WritesReplaceLinksAndStayInTheFolder)
{
    const auto elsewhere = folder().getSiblingFile ("elsewhere");
    elsewhere.deleteRecursively();
    elsewhere.createDirectory();
    writeTodaysStamp();

    Zk417_ex9AudioProcessor processor;

    const struct { const char* name; std::function<void()> write; } cases[] = {
        { settingsName, [&] { processor.saveSettings(); } },
        { mapName,      [&] { processor.saveMidiMap (processor.midiMapPath); } },
        { bankName,     [&] { processor.storeProgram (3, "Stored"); } },
        { stampName,    [&] { processor.isUpdateCheckDue(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = file (c.name);
        const auto dangling = elsewhere.getChildFile (juce::String ("dangling-") + c.name);
        const auto existing = elsewhere.getChildFile (juce::String ("existing-") + c.name);
        writeBytes (existing, "left alone");

        for (const auto& pointedTo : { dangling, existing })
        {
            target.deleteFile();
            makeLink (target, pointedTo.getFullPathName());

            c.write();

            EXPECT_TRUE (isRegularFile (target));
            EXPECT_GT (target.getSize(), 0);
        }

        EXPECT_FALSE (dangling.exists());
        EXPECT_EQ (readBytes (existing), "left alone");
    }

    // A link whose file cannot be used may be kept aside: the link itself.
    // The bank's, which led to no bank, was kept aside both times.
    for (const auto& name : keptCopies())
        EXPECT_EQ (typeAt (folder().getChildFile (name)), (mode_t) S_IFLNK) << name;

    EXPECT_EQ (typeAt (UnusableFile::keptName (file (bankName), 1)), (mode_t) S_IFLNK);
    EXPECT_EQ (typeAt (UnusableFile::keptName (file (bankName), 2)), (mode_t) S_IFLNK);

    elsewhere.deleteRecursively();
}

//==============================================================================
// Copies starting together on an empty folder all found the files missing;
// then one moved aside as unusable the good bank another had just written,
// and wrote over it. What the copies leave must be one good file per name.
//
// They start in a folder in memory where there is one: without waits for the
// disk they keep in step, as copies that a host starts together do.
namespace
{
    std::unique_ptr<ScratchHome> homeInMemory()
    {
        if (juce::File ("/dev/shm").isDirectory())
            return std::make_unique<ScratchHome> ("/dev/shm");

        return {};
    }

    void emptyFolder()
    {
        folder().deleteRecursively();
        writeTodaysStamp();
    }

    bool oneGoodFileEach()
    {
        return keptCopies().isEmpty()
                && readBytes (file (bankName)) == factoryBytes()
                && isRegularFile (file (settingsName))
                && isRegularFile (file (mapName));
    }
}

TEST_F (SettingsFolder, CopiesStartingTogetherNeverMoveAGoodFileAside)
{
    constexpr int copies = 6;
    const auto home = homeInMemory();

    for (int round = 0; round < 60; ++round)
    {
        emptyFolder();
        runTogether (copies, [] (int) { Zk417_ex9AudioProcessor processor; });

        ASSERT_TRUE (oneGoodFileEach()) << "round " << round << ": " << childNames().joinIntoString (", ");
    }
}

TEST_F (SettingsFolder, ProgramsStartingTogetherNeverMoveAGoodFileAside)
{
    const auto home = homeInMemory();

    // The first program empties the folder before each round and looks at it after.
    EXPECT_TRUE (ChildProcesses::run (5, [] (int index, const ChildProcesses::StartTogether& startTogether)
    {
        bool allGood = true;

        for (int round = 0; round < 60; ++round)
        {
            if (index == 0)
                emptyFolder();

            startTogether();
            { Zk417_ex9AudioProcessor processor; }
            startTogether();

            if (index == 0 && ! oneGoodFileEach())
            {
                std::cerr << "round " << round << ": " << childNames().joinIntoString (", ") << std::endl;
                allGood = false;
            }
        }

        return allGood;
    }));
}

// What the copies above rely on, step by step.
TEST_F (SettingsFolder, OnlyTheFileThatWasReadAndRefusedIsKeptAside)
{
    const auto target = file (settingsName);

    // Replaced by another copy after it was read: the new file stays.
    writeBytes (target, "refused");
    const auto refused = BinaryFile::readStart (target, 100).identity;
    writeBytes (target, "written since");
    EXPECT_TRUE (UnusableFile::keepAside (target, refused));
    EXPECT_EQ (readBytes (target), "written since");

    // Missing when it was read: whatever is there now stays.
    const auto missing = BinaryFile::readStart (file ("none.xml"), 100).identity;
    EXPECT_FALSE (missing.exists);
    EXPECT_TRUE (UnusableFile::keepAside (target, missing));
    EXPECT_TRUE (keptCopies().isEmpty());

    // The very file read is moved, also when reached through a link.
    const auto outside = folder().getSiblingFile ("outside.xml");
    writeBytes (outside, "refused too");
    target.deleteFile();
    makeLink (target, outside.getFullPathName());
    EXPECT_TRUE (UnusableFile::keepAside (target, BinaryFile::readStart (target, 100).identity));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (typeAt (UnusableFile::keptName (target, 1)), (mode_t) S_IFLNK);
    EXPECT_EQ (readBytes (outside), "refused too");
    outside.deleteFile();
}

TEST_F (SettingsFolder, AMissingFileIsCreatedOnlyWhileItIsStillMissing)
{
    const auto target = file (bankName);
    BinaryFile::Identity written;

    EXPECT_EQ (BinaryFile::create (target, "first", 5, &written), BinaryFile::Creation::created);
    EXPECT_EQ (readBytes (target), "first");
    EXPECT_EQ (BinaryFile::identify (target), written);

    EXPECT_EQ (BinaryFile::create (target, "second", 6), BinaryFile::Creation::alreadyThere);
    EXPECT_EQ (readBytes (target), "first");
    EXPECT_EQ (childNames(), juce::StringArray (bankName)) << "no temporary file is left";

    // Every write is a new file, so its identity tells it from the one before.
    ASSERT_TRUE (BinaryFile::replace (target, "first", 5));
    EXPECT_NE (BinaryFile::identify (target), written);
}
