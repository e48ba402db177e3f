#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace online {

/// One XML element of the XMPP stream as plain values: the game's online code reads and
/// builds stanzas with it and never touches the network library's own objects, so it runs
/// and is tested without a connection. A stanza that arrives is a copy, valid for as long as
/// its holder keeps it.
struct Stanza {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Stanza> children;
    std::string text;  ///< character data of an element without children

    Stanza() = default;
    explicit Stanza(std::string elementName, std::string xmlns = {});

    /// The attribute's value; empty when absent.
    const std::string& attr(std::string_view key) const;
    bool hasAttr(std::string_view key) const;
    /// Sets or replaces an attribute; returns the stanza for chaining.
    Stanza& set(std::string_view key, std::string value);
    /// The first child named `childName` (in namespace `xmlns` when given), or nullptr.
    const Stanza* child(std::string_view childName, std::string_view xmlns = {}) const;
    /// Appends a child and returns it.
    Stanza& add(Stanza element);

    /// The element and everything under it as one XML text, for log lines.
    std::string toXml() const;
};

/// An address without its resource: "name@domain/phone" -> "name@domain".
std::string bareJid(std::string_view jid);
/// The part before '@'; the whole address when it has none.
std::string jidNode(std::string_view jid);

}  // namespace online
