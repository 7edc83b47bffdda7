#include "PluginProcessor.h"
#include "ParameterValue.h"

#include <cmath>
#include <limits>

using VRdParameter = Zk417_ex9AudioProcessor::VRdParameter;

namespace
{
    // A normalised value held to 0..1; -0 becomes 0.
    float limitToUnitRange (float x) noexcept
    {
        if (! (x > 0.0f))
            return 0.0f;

        return x < 1.0f ? x : 1.0f;
    }
}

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
    // Hosts send what they like (JUCE's VST3 wrapper passes even NaN on), and
    // the value is saved with the project: only 0..1 is kept, no number at all
    // changes nothing.
    if (! std::isfinite (newValue))
        return;

    const float limited = limitToUnitRange (newValue);
    value.store (limited, std::memory_order_relaxed);
    owner.sendParameterToEngine (getParameterIndex(), ParameterValue::toInteger (maxValue, limited));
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
    // Text without a number reads as 0; "inf", "nan" and numbers beyond a
    // float's range ("1e40") keep the current value.
    const double number = text.getDoubleValue();

    if (! (std::abs (number) <= (double) std::numeric_limits<float>::max()))
        return getValue();

    return limitToUnitRange ((float) number);
}

bool VRdParameter::isMetaParameter() const
{
    return true;
}

juce::AudioProcessorParameter::Category VRdParameter::getCategory() const
{
    return genericParameter;
}
