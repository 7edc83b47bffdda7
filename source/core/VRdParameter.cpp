#include "PluginProcessor.h"
#include "ParameterValue.h"

using VRdParameter = Zk417_ex9AudioProcessor::VRdParameter;

VRdParameter::VRdParameter (Zk417_ex9AudioProcessor& ownerToUse, int max, float defaultNormalised,
                            const juce::String& parameterId, const juce::String& parameterName)
    : owner (ownerToUse),
      maxValue (max),
      value (defaultNormalised),
      defaultValue (defaultNormalised),
      id (parameterId),
      name (parameterName)
{
}

VRdParameter::~VRdParameter() = default;

float VRdParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void VRdParameter::setValue (float newValue)
{
    // Stored as it comes: the processor drops integer values outside 0..127.
    value.store (newValue, std::memory_order_relaxed);
    owner.sendParameterToEngine (getParameterIndex(), ParameterValue::toInteger (maxValue, newValue));
}

int VRdParameter::getIntegerValue() const noexcept
{
    return ParameterValue::toInteger (maxValue, value.load (std::memory_order_relaxed));
}

float VRdParameter::getDefaultValue() const
{
    return defaultValue;
}

juce::String VRdParameter::getName (int) const
{
    return name;
}

juce::String VRdParameter::getLabel() const
{
    return {};
}

float VRdParameter::getValueForText (const juce::String& text) const
{
    return (float) text.getDoubleValue();
}

bool VRdParameter::isMetaParameter() const
{
    return true;
}

juce::AudioProcessorParameter::Category VRdParameter::getCategory() const
{
    return genericParameter;
}
