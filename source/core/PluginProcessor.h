#pragma once

#include "BandLimitedResampler.h"
#include "BinaryFile.h"
#include "BypassDelay.h"
#include "EngineSlot.h"
#include "FolderLock.h"
#include "GlobalSettings.h"
#include "MakerSite.h"
#include "MidiMap.h"
#include "MidiMapEntry.h"
#include "MidiOutQueue.h"
#include "ParameterTable.h"
#include "ProgramRecord.h"
#include "RecordGuard.h"
#include "SharedBankFile.h"
#include "UpdateCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <mutex>
#include <optional>
#include <memory>
#include <vector>

class BankFileWatch;

// The plug-in's processor: owns the parameters, the programs, the MIDI map,
// the global settings, the update-check result, the outgoing controller queue
// and the tape-echo engine.
class Zk417_ex9AudioProcessor : public juce::AudioProcessor,
                                public juce::VST3ClientExtensions
{
public:
    // One of the parameters, as the host sees it: a normalised value 0..1
    // whose integer form trunc (max * value) drives the engine.
    class VRdParameter : public juce::AudioProcessorParameter
    {
    public:
        VRdParameter (Zk417_ex9AudioProcessor& owner, int maxValue, float defaultValue,
                      const juce::String& id, const juce::String& name);
        ~VRdParameter() override;

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override;
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override;
        float getValueForText (const juce::String& text) const override;
        bool isMetaParameter() const override;
        Category getCategory() const override;

        int getMaxValue() const noexcept { return maxValue; }
        const juce::String& getId() const noexcept { return id; }

        // The integer value 0..max that the parameter's value stands for.
        int getIntegerValue() const noexcept;

    private:
        Zk417_ex9AudioProcessor& owner;
        const int maxValue;
        std::atomic<float> value;
        const float defaultValue;
        const juce::String id;
        const juce::String name;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VRdParameter)
    };

    Zk417_ex9AudioProcessor();
    ~Zk417_ex9AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    float getParameter (int parameterIndex) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    //==============================================================================
    // The single path from a parameter's integer value to the engine and to
    // the MIDI output. Safe on any thread.
    void sendParameterToEngine (int index, int value);

    // The parameter index of an id (exact, case-sensitive), -1 when none.
    static int findParameterIndex (const juce::String& id);

    // A change of program, made also when index is current already (the
    // editor's bank reset and factory reload select program 0 that way).
    void makeProgramCurrent (int index);

    // Programs and bank.
    //
    // Every copy of the plug-in shares the default bank file. Storing one
    // program changes only that record in the file (read as it is now, under
    // the settings folder's lock), so programs other copies stored are kept;
    // the whole-bank operations write the whole bank. The results of the
    // operations that write the default bank file tell whether it was saved;
    // what they changed stays in the bank in memory either way, and the next
    // write that works carries it too. The bank is read again when another
    // copy has changed the file: on the message thread within a second, and
    // before the names are listed, a program is loaded by number or the bank
    // is written or exported (never on the audio thread); the current program
    // is left as it is.
    void loadProgram (const ProgramRecord& record);
    ProgramRecord& makeInitProgram (int number, ProgramRecord& out);
    bool initBank();
    bool storeProgram (int number, const juce::String& name);
    bool importProgram (const juce::String& path);
    bool exportProgram (const juce::String& path);
    bool installFactoryBank (bool force);
    bool loadBankFile (const juce::String& path);
    bool saveBankFile (const juce::String& path);

    // True while something changed here has not reached the default bank
    // file (a write failed, or a copy that found no usable file put the
    // factory bank where this copy's programs were). Said at shut-down.
    bool hasBankChangesNotSaved();

    // Why the last write of the default bank file failed, in a sentence for
    // the user; empty when it worked or when the write itself failed.
    juce::String getBankWriteProblem() const;

    // Names as the editor shows them: a stored program's (empty for a number
    // outside the bank), all 128 in bank order, and the current program's.
    juce::String getStoredProgramName (int number);
    std::vector<juce::String> getStoredProgramNames();
    juce::String getCurrentProgramName();

    // Loads the current program again, which undoes edits not stored.
    void reloadCurrentProgram();

    // The program clipboard. Copying takes the stored program of the current
    // number; pasting makes the clipboard's program the current one and loads
    // it, and returns false without a copy to paste.
    void copyProgramToClipboard();
    bool pasteProgramFromClipboard();

    // Called first in every audio block: marks the audio thread for the
    // records guard and applies a program change that an earlier block had
    // to leave pending.
    RecordGuard::AudioThreadScope enterAudioCallback();

    // The VST3 host's component handler, through which the host is told
    // that program names changed.
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // MIDI map and MIDI input.
    void handleMidiInput (const juce::MidiMessage& message);
    bool loadMidiMap (const juce::String& path);
    bool saveMidiMap (const juce::String& path);

    // Global settings.
    void loadSettings();
    bool saveSettings();

    // Update check: the daily gate on "tmp.bin", and a check started on a
    // thread of its own. The manual check is UpdateCheck::startManualCheck.
    bool isUpdateCheckDue();
    void startUpdateCheckThread();

    // The engine and its busy flag.
    EngineSlot& getEngineSlot() noexcept { return engine; }

    // For offline renders and tests: rebuilds the engine (and every later
    // one) with a fixed random seed, so the output is repeatable.
    void useFixedEngineSeed (std::uint64_t seed);
    bool isEngineBusy() const noexcept { return engine.isBusy(); }

    //==============================================================================
    // Shared state. Fields other threads reach are atomics.
    juce::String settingsFolder;
    std::atomic<int> currentProgramNumber { 0 };
    juce::String defaultBankPath;
    std::array<VRdParameter*, numParameters> parameters {};
    std::array<std::atomic<int>, numGlobalSettings> globalSettings {};
    juce::String midiMapPath;
    std::array<MidiMapEntry, numParameters> midiMap;
    std::atomic<int> midiLearnTarget { -1 };
    // The last update check's state and message, read and reset by the
    // editor. A check still running holds its own reference, so it never
    // writes into a destroyed processor.
    const std::shared_ptr<UpdateResult> updateResult { std::make_shared<UpdateResult>() };
    // Base address of the update server; message thread only (tests point it
    // at a loopback server).
    juce::String updateSiteUrl { makerSiteUrl };
    float engineSampleRate = 44100.0f;
    std::atomic<float> outputGain { 1.0f };
    MidiOutQueue midiOutQueue;
    std::atomic<double> lastHostBpm { 0.0 };
    std::atomic<int> rateDivider { 0 };
    std::atomic<juce::int64> lastStateRestoreMs { 0 };

    // A bank program that the audio thread could not load yet; -1 for none.
    std::atomic<int> pendingProgram { -1 };

private:
    using NameField = std::array<char, sizeof (ProgramRecord::name)>;

    // Copies the name fields of count records from first on, under the guard.
    void copyNames (const ProgramRecord* first, int count, NameField* names);
    NameField copyName (const ProgramRecord& record);

    // For this long after a state restore, program changes keep the restored
    // values instead of loading the program's own.
    static constexpr juce::int64 stateRestoreWindowMs = 200;

    bool isOutsideStateRestoreWindow() const;

    // Makes a bank program current and applies it (unless a state restore
    // came just before), then tells the host the program changed.
    void selectProgram (int number);

    // Applies a record, then tells the host that the program changed when
    // asked to (or when it supersedes a change left pending). On the audio
    // thread, while another thread holds the records, a bank program is left
    // pending for the next block instead.
    void applyProgram (const ProgramRecord& record, bool reportProgramChange);

    // The default bank file, shared with every other copy.
    using RecordSet = std::bitset<numPrograms>;

    // A write of the records waiting (and of this copy's records that a
    // factory bank written in place of a lost file hides), or of the whole
    // bank. Either way the whole bank where no usable file is.
    enum class BankWrite { records, wholeBank };

    enum class BankProblem { none, unreadable, notLocked, notKeptAside, notWritten };

    bool openDefaultBank();
    void refreshBank();
    void refreshBankLocked();
    bool takeUpBank (const ProgramBank& image);
    bool isDefaultBankFile (const juce::String& path) const;
    bool writeDefaultBank (BankWrite what);
    bool writeDefaultBankLocked (BankWrite what);
    BinaryFile::Creation writeBankImage (BankWrite what, const SharedBankFile::Read& found);
    void sayBankFileUnreadable();
    void applyFirstProgram();

    // Message thread, about twice a second: takes up what other copies
    // wrote, writes back what a lost file took away, and tells whether the
    // stored names changed since it was asked last.
    bool watchBankFile();

    // Settings.xml and MidiMap.xml, shared with every other copy. A copy
    // writes only what it changed since it last read or wrote them, into the
    // files as they are now and under the folder's lock, so that its close
    // never undoes what another copy saved. A start only reads them (a file
    // read and refused is kept aside when the lock is free at once).
    juce::File settingsFile() const;
    GlobalSettings::Values currentSettings() const;
    bool writeSettingsChanges (const FolderLock& folderLock);
    void openDefaultMidiMap();
    MidiMap::Values currentMidiMap() const;
    void setMidiMap (const MidiMap::Values& values);
    bool midiMapNeedsWriting();
    bool writeMidiMapChanges (const FolderLock& folderLock);

    // At close: writes what changed of both, waiting for the lock once.
    // Returns the names of the files that could not be saved.
    juce::StringArray saveSettingsAndMidiMap();

    // Guards the values below and orders this copy's writes of the two files.
    std::mutex sharedFilesMutex;
    GlobalSettings::Values settingsAsFiled {};
    MidiMap::Values midiMapAsFiled {};

    // Every wait of this copy for the folder's lock.
    FolderLockWaits folderLockWaits;

    void deleteEngine();
    void buildEngine (float baseRate, int resamplingFactor);
    void prepareResampling (int factor);
    void sendAllParametersToEngine();
    void resendParametersTheEngineMissed();

    // Audio thread, at the start of every block, processed or bypassed:
    // silences the output channels that have no input and exchanges the MIDI.
    void beginBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    // Audio thread: hands the block's incoming MIDI to handleMidiInput and
    // replaces it with the pending controller echoes.
    void exchangeBlockMidi (juce::MidiBuffer& midiMessages);

    // The program records. Only the processor's own operations touch them:
    // other threads take the guard around every read or write, and the audio
    // thread only tries it.
    ProgramRecord currentProgram {};
    ProgramRecord clipboardProgram {};
    ProgramBank bank {};
    bool clipboardValid = false;
    // Records changed here that the default bank file does not hold: a
    // store, a reset or a loaded bank whose write has not worked yet. The
    // next write that works carries them; reading the file again keeps them.
    RecordSet waitingRecords;
    // Records the host renamed and nobody stored: kept when the file is read
    // again, written only with the whole bank.
    RecordSet renamedRecords;
    // This copy's records in places where the file holds the factory bank's
    // own records, written by a copy that found no usable file: kept, and
    // written back.
    RecordSet hiddenRecords;
    RecordGuard recordGuard;

    // Taken by non-audio threads around every read and write of the default
    // bank file, before the folder lock and the record guard. Guards the
    // identity of the file as this copy last read or wrote it (unknown until
    // a read gave a verdict), and whether the bank is to be written back.
    std::mutex bankFileMutex;
    BinaryFile::Identity bankFileIdentity;
    bool bankFileKnown = false;
    bool bankRestoreWanted = false;

    // No usable file holds this copy's bank: the start or a write found
    // none and could not put one there. The next write that works does.
    std::atomic<bool> bankFileLost { false };
    std::atomic<BankProblem> bankProblem { BankProblem::none };

    // Stored names changed since the host was told.
    std::atomic<bool> bankNamesChanged { false };

    std::shared_ptr<BankFileWatch> bankFileWatch;

    EngineSlot engine;
    std::optional<std::uint64_t> engineSeed;

    // Runs the engine at its base rate when the device rate is a multiple of
    // it. Touched by the audio thread only while it holds the engine, and
    // reconfigured only inside the engine's exclusive sections.
    BandLimitedResampler resampler;

    // The dry input delayed by the resampler's latency, for bypassed blocks.
    // Prepared, reset and used under the same rules as the resampler.
    BypassDelay bypassDelay;

    friend class ProgramRecordsProbe;
    friend class BankFileWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zk417_ex9AudioProcessor)
};

//==============================================================================
// The update check asked for a processor: its site, into its result. The
// check itself knows nothing of processors.
namespace UpdateCheck
{
    // On the calling thread.
    void runUpdateCheck (Zk417_ex9AudioProcessor& processor);

    // The help menu's "Check for updates": the same check on a thread of its
    // own, so that neither the window nor a quit waits for the network;
    // whenAnswered runs on the message thread once the result is in.
    void startManualCheck (Zk417_ex9AudioProcessor& processor, std::function<void()> whenAnswered);
}
