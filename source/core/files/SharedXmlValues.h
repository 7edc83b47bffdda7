#pragma once

#include "XmlFile.h"

#include <juce_core/juce_core.h>

#include <memory>

// The values of a file that every copy of the plug-in shares and writes
// whole (Settings.xml, MidiMap.xml): an array of entries, read from and
// written to a document by the format's own functions. A copy writes only
// the entries it changed since it last read or wrote the file, into the file
// as it is now, so that its write never undoes what another copy saved.
template <typename Values>
struct SharedXmlValues
{
    juce::String rootTag;
    Values defaults;

    // Applies the elements of a usable document onto values, as a start reads them.
    void (*apply) (const juce::XmlElement& root, Values& values);
    std::unique_ptr<juce::XmlElement> (*makeDocument) (const Values& values);

    // A write is due when this copy changed an entry, or when the file holds
    // nothing usable (then this copy's values take its place). A file that
    // cannot be read needs none unless something changed.
    bool needsWriting (const juce::File& file, const Values& ours, const Values& filed) const
    {
        if (ours != filed)
            return true;

        const auto verdict = XmlFile::read (file, rootTag).verdict;
        return verdict == XmlFile::Reading::Verdict::missing || verdict == XmlFile::Reading::Verdict::refused;
    }

    // Writes the entries changed (ours against filed) into the file as it is
    // now, under the folder's lock; all of ours where the file has nothing usable.
    bool writeChanges (const juce::File& file, const FolderLock& lock, const Values& ours, const Values& filed) const
    {
        return XmlFile::update (file, rootTag, lock, [&] (const juce::XmlElement* current) -> std::unique_ptr<juce::XmlElement>
        {
            if (current == nullptr)
                return makeDocument (ours);

            auto merged = defaults;
            apply (*current, merged);
            bool changed = false;

            for (size_t i = 0; i < ours.size(); ++i)
            {
                if (ours[i] != filed[i])
                {
                    merged[i] = ours[i];
                    changed = true;
                }
            }

            return changed ? makeDocument (merged) : nullptr;
        });
    }
};
