// The program-wide XMLHTTP object with the request methods the player uses
// (open, setRequestHeader, send, responseBody) over the program's transport,
// and FetchText, the one way the player's resolution reaches the web.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Components.h"
#include "platform/HttpTransport.h"
#include "base/Text.h"

namespace velmo::player {

// The largest answer the object reads: the services answer with small pages,
// and a larger body fails the request (an empty answer) instead of filling
// memory.
inline constexpr uint64_t kXmlHttpMaxBodyBytes = 16u << 20;

class XmlHttpRequest : public XmlHttpObject {
public:
    using XmlHttpObject::XmlHttpObject;

    // Starts a request. The standard verbs are sent in upper case whatever
    // case they come in; an address that is not http or https leaves the
    // object without a request, and send then gets nothing. Every request
    // is synchronous.
    void open(const Text& method, const Text& url, bool async = false,
              std::optional<Text> user = std::nullopt, std::optional<Text> password = std::nullopt);
    // A header of the open request; a name that is no header name is
    // ignored, CR and LF in the value become spaces.
    void setRequestHeader(const Text& name, const Text& value);
    void send(std::optional<Text> body = std::nullopt);
    // The body of the last response, whatever its status; empty when no
    // response arrived.
    const Bytes& responseBody() const { return body_; }
    int status() const { return status_; }

private:
    bool opened_ = false;
    HttpRequest request_;
    std::vector<std::pair<Text, Text>> headers_;
    Bytes body_;
    int status_ = 0;
};

// From now on the XMLHTTP objects made for start-up can send requests.
void MakeXmlHttpRequests();

// The program-wide object when it can make requests, else null.
XmlHttpRequest* ProgramXmlHttpRequest();

// A synchronous request for the body as text (no charset conversion): on the
// program-wide XMLHTTP object when there is one, else a plain GET. An empty
// method is GET; user and password are used when both have two or more
// characters; a body of two or more characters is sent as a form. A request
// that fails gives the empty text.
Text FetchText(const Text& url, const Text& method = Text(), const Text& body = Text(),
               const Text& user = Text(), const Text& password = Text());

}  // namespace velmo::player
