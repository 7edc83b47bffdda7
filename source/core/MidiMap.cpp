#include "PluginProcessor.h"

void Zk417_ex9AudioProcessor::handleMidiInput (const juce::MidiMessage&) {}

bool Zk417_ex9AudioProcessor::loadMidiMap (const juce::String&) { return false; }

void Zk417_ex9AudioProcessor::saveMidiMap (const juce::String&) {}
