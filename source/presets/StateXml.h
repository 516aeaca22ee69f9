#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

// Reading the XML form of the parameter tree, as the host state block and preset files hold it.
// Both come from outside: the text is checked before the framework parses it, and only what the
// format defines is taken into the tree.
namespace StateXml
{
// Parses a document. Refuses (nullptr) a text that is not well-formed, is larger or nested deeper
// than this plug-in's documents ever are, declares a document type (the parser would expand its
// entities) or uses markup outside the plain form (see XmlGuard).
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// The parameter tree held by a parsed document, keeping only what the format defines: the root's
// "PRESET_VERSION_ID", the first "PARAM" of each parameter of apvts with its "id" and a finite
// "value" (a value that is not a finite number is dropped, so the parameter takes its default), and
// the first tree of each modulation source with its six known properties. A source tree holding a
// malformed text (SourceTree::isWellFormedText) is replaced by its defaults; so is a
// "PRESET_VERSION_ID" of that kind dropped. Everything
// else (unknown attributes and elements) is dropped, so that it is not carried into every later save. A
// source tree the document lacks is added at its defaults.
juce::ValueTree treeFromXml (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts);
} // namespace StateXml
