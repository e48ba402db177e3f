/*
 * Builds, searches and prints the element tree that the online code passes around. Printing walks
 * the tree depth first through writeXml, which sends attribute values and text through escapeInto;
 * XmppLink parses that same text to send a stanza. Attributes sit in a vector searched from the
 * front, so they print in the order they were first set. The address helpers work on plain
 * strings.
 */
#include "online/Stanza.h"

namespace online {

namespace {

void escapeInto(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

// Element names and attribute keys go out as they are; only values and text are escaped. Text is
// written before the children, whatever order the two had on arrival.
void writeXml(std::string& out, const Stanza& s) {
    out += '<';
    out += s.name;
    for (const auto& [key, value] : s.attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        escapeInto(out, value);
        out += '"';
    }
    if (s.children.empty() && s.text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    escapeInto(out, s.text);
    for (const Stanza& c : s.children) writeXml(out, c);
    out += "</";
    out += s.name;
    out += '>';
}

}  // namespace

Stanza::Stanza(std::string elementName, std::string xmlns) : name(std::move(elementName)) {
    if (!xmlns.empty()) set("xmlns", std::move(xmlns));
}

const std::string& Stanza::attr(std::string_view key) const {
    // Static, so the reference returned for an absent key stays valid after the call.
    static const std::string none;
    for (const auto& [k, v] : attributes)
        if (k == key) return v;
    return none;
}

bool Stanza::hasAttr(std::string_view key) const {
    for (const auto& a : attributes)
        if (a.first == key) return true;
    return false;
}

Stanza& Stanza::set(std::string_view key, std::string value) {
    for (auto& [k, v] : attributes)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    attributes.emplace_back(std::string(key), std::move(value));
    return *this;
}

const Stanza* Stanza::child(std::string_view childName, std::string_view xmlns) const {
    for (const Stanza& c : children)
        if (c.name == childName && (xmlns.empty() || c.attr("xmlns") == xmlns)) return &c;
    return nullptr;
}

Stanza& Stanza::add(Stanza element) {
    children.push_back(std::move(element));
    // The reference holds until the next add to the same parent, which may move the vector's
    // elements.
    return children.back();
}

std::string Stanza::toXml() const {
    std::string out;
    writeXml(out, *this);
    return out;
}

std::string bareJid(std::string_view jid) { return std::string(jid.substr(0, jid.find('/'))); }

std::string jidNode(std::string_view jid) {
    // The resource goes first, so an '@' inside it is not taken for the separator: "host/a@b"
    // gives "host".
    const std::string bare = bareJid(jid);
    const auto at = bare.find('@');
    return at == std::string::npos ? bare : bare.substr(0, at);
}

}  // namespace online
