#include "PluginProcessor.h"
#include "BankFileWatch.h"
#include "BinaryFile.h"
#include "ParameterValue.h"
#include "PluginEditor.h"
#include "StandaloneQuitSignals.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

namespace
{
    // The highest device rate of a whole multiple of a base rate that is
    // resampled (768 kHz); beyond it the engine runs at device rate / 16.
    constexpr int maxResamplingFactor = 16;

    juce::String makeSettingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                 + "/" + "Vardelo" + "/" + "ZK-417 Ex9" + "/";
    }
}

//==============================================================================
Zk417_ex9AudioProcessor::Zk417_ex9AudioProcessor()
    : AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    if (wrapperType == wrapperType_Standalone)
        StandaloneQuitSignals::install();

    settingsFolder = makeSettingsFolder();

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterDescriptors[i];
        auto* parameter = new VRdParameter (*this, row.max,
                                            ParameterValue::toNormalised (row.defaultValue, row.max),
                                            juce::String (row.id), juce::String (row.name));
        parameters[(size_t) i] = parameter;
        addParameter (parameter);

        midiMap[(size_t) i].cc = row.defaultCc;
    }

    if (isUpdateCheckDue())
        startUpdateCheckThread();

    // What writers killed on the way left in the folder.
    BinaryFile::removeAbandonedTemporaries (BinaryFile::fromPath (settingsFolder));

    loadSettings();

    // A default map or bank that is there but cannot be used is kept aside
    // before the defaults or the factory bank are written in its place.
    midiMapPath = settingsFolder + "MidiMap.xml";
    openDefaultMidiMap();

    defaultBankPath = settingsFolder + "ZK417_DefaultBank.ZK417Bank";
    if (openDefaultBank())
        applyFirstProgram();

    buildEngine (engineSampleRate, 1);

    makeProgramCurrent (0);

    // Takes up what other copies write, also without the editor.
    bankFileWatch = BankFileWatch::start (*this);
}

Zk417_ex9AudioProcessor::~Zk417_ex9AudioProcessor()
{
    BankFileWatch::stop (std::move (bankFileWatch));

    juce::StringArray notSaved;

    if (hasBankChangesNotSaved())
        notSaved.add (BinaryFile::fromPath (defaultBankPath).getFileName());

    notSaved.addArray (saveSettingsAndMidiMap());

    // Nobody is left to be told but the one who started the program.
    if (wrapperType == wrapperType_Standalone && ! notSaved.isEmpty())
        std::cerr << "ZK-417 Ex9: could not save " << notSaved.joinIntoString (", ") << " in "
                  << settingsFolder << std::endl;

    deleteEngine();
}

//==============================================================================
const juce::String Zk417_ex9AudioProcessor::getName() const
{
    return "ZK-417 Ex9";
}

void Zk417_ex9AudioProcessor::prepareToPlay (double sampleRate, int)
{
    const bool isFortyEightFamily = sampleRate == 48000.0 || sampleRate == 96000.0
                                 || sampleRate == 192000.0 || sampleRate == 384000.0;
    const float base = isFortyEightFamily ? 48000.0f : 44100.0f;

    const float ratio = (float) sampleRate / base;
    const int divider = (ratio > -1.0e6f && ratio < 1.0e6f) ? (int) std::trunc (ratio) - 1 : 0;
    rateDivider = divider;

    // Device rates of two or more times the base rate run the engine through
    // band-limited resampling, one engine frame per divider + 1 device frames.
    const int factor = juce::jlimit (1, maxResamplingFactor, divider + 1);

    if (base == engineSampleRate)
    {
        if (factor != resampler.getFactor())
        {
            EngineSlot::Exclusive section (engine);
            prepareResampling (factor);
        }
        else
        {
            engine.markIdle();
        }
    }
    else
    {
        engineSampleRate = base;
        buildEngine (base, factor);
        sendAllParametersToEngine();
    }

    // Parameter changes that met a busy engine (here or in an earlier release)
    // were dropped on the way.
    resendParametersTheEngineMissed();

    setLatencySamples (resampler.getLatencyFrames());
}

void Zk417_ex9AudioProcessor::releaseResources()
{
    if (! engine.hasEngine())
        return;

    EngineSlot::Exclusive section (engine);

    if (section.dsp() != nullptr)
        section.dsp()->clear();

    resampler.reset();
    bypassDelay.reset();
}

// Replaces the engine with a new one for the given base rate. The new engine
// is built before the slot turns busy, so the audio is silent only for the swap.
void Zk417_ex9AudioProcessor::buildEngine (float baseRate, int resamplingFactor)
{
    auto fresh = engineSeed ? std::make_unique<TapeEchoDsp> (baseRate, *engineSeed)
                            : std::make_unique<TapeEchoDsp> (baseRate);
    std::unique_ptr<TapeEchoDsp> previous;

    {
        EngineSlot::Exclusive section (engine);
        previous = std::move (section.dsp());
        section.dsp() = std::move (fresh);
        prepareResampling (resamplingFactor);
        lastHostBpm = 0.0; // the next block passes the host tempo to the new engine
    }
}

// Only inside the engine's exclusive sections: the audio thread uses both
// while it holds the engine.
void Zk417_ex9AudioProcessor::prepareResampling (int factor)
{
    resampler.prepare (factor);
    bypassDelay.prepare (resampler.getLatencyFrames());
}

void Zk417_ex9AudioProcessor::useFixedEngineSeed (std::uint64_t seed)
{
    engineSeed = seed;
    buildEngine (engineSampleRate, resampler.getFactor());
    sendAllParametersToEngine();
}

// Gives a freshly built engine the current value of every parameter.
void Zk417_ex9AudioProcessor::sendAllParametersToEngine()
{
    for (int i = 0; i < numParameters; ++i)
        sendParameterToEngine (i, parameters[(size_t) i]->getIntegerValue());
}

// Sends each parameter whose value the engine does not hold; the others
// are left alone, so nothing is echoed twice.
void Zk417_ex9AudioProcessor::resendParametersTheEngineMissed()
{
    auto dsp = engine.use();

    if (! dsp)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        const int value = parameters[(size_t) i]->getIntegerValue();

        if (dsp->getParameter (i) != value)
            sendParameterToEngine (i, value);
    }
}

void Zk417_ex9AudioProcessor::deleteEngine()
{
    EngineSlot::Exclusive section (engine);
    section.dsp().reset();
    section.keepBusy();
}

// With intensity high enough the repeats never die out (self-oscillation),
// so no finite tail is safe to cut; VST3 hosts read this as an infinite tail.
double Zk417_ex9AudioProcessor::getTailLengthSeconds() const
{
    return std::numeric_limits<double>::infinity();
}

bool Zk417_ex9AudioProcessor::acceptsMidi() const           { return true; }
bool Zk417_ex9AudioProcessor::producesMidi() const          { return true; }
bool Zk417_ex9AudioProcessor::isMidiEffect() const          { return false; }
bool Zk417_ex9AudioProcessor::hasEditor() const             { return true; }

juce::AudioProcessorEditor* Zk417_ex9AudioProcessor::createEditor()
{
    return new Zk417_ex9AudioProcessorEditor (*this);
}

//==============================================================================
void Zk417_ex9AudioProcessor::sendParameterToEngine (int index, int value)
{
    if (index < 0 || index >= numParameters)
        return;

    auto dsp = engine.use();

    if (! dsp)
        return;

    if (value < 0 || value > 127)
        return;

    dsp->setParameter (index, value);

    const auto& entry = midiMap[(size_t) index];
    const int cc = entry.cc.load (std::memory_order_relaxed);

    if (cc < 0)
        return;

    const int channel = entry.channel.load (std::memory_order_relaxed);
    const int nibble = channel >= 1 ? juce::jmin (channel - 1, 15) : 0;

    midiOutQueue.push (index, nibble, cc, value);
}

int Zk417_ex9AudioProcessor::findParameterIndex (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterDescriptors[i].id)
            return i;

    return -1;
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
float Zk417_ex9AudioProcessor::getParameter (int parameterIndex)
{
    if (parameterIndex < 0 || parameterIndex >= numParameters)
        return 0.0f;

    return parameters[(size_t) parameterIndex]->getValue();
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
int Zk417_ex9AudioProcessor::getNumPrograms()    { return numPrograms; }
int Zk417_ex9AudioProcessor::getCurrentProgram() { return currentProgramNumber; }

void Zk417_ex9AudioProcessor::setCurrentProgram (int index)
{
    if (index == currentProgramNumber)
        return;

    makeProgramCurrent (index);
}

const juce::String Zk417_ex9AudioProcessor::getProgramName (int index)
{
    // The host's list shows the names as the editor's list does.
    return getStoredProgramName (index);
}

void Zk417_ex9AudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (! isProgramNumber (index))
        return;

    const RecordGuard::Lock records (recordGuard);
    ProgramText::setTextField (bank[index].name, newName.toRawUTF8());
    renamedRecords.set ((size_t) index); // kept when the file is read again
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Zk417_ex9AudioProcessor();
}
