// Address and cookie operations, written in the program's text primitives so
// that they treat GBK double-byte characters the way every rule does.
#include "net/UrlCookies.h"

#include "text/TextOps.h"

namespace velmo {

// Positions from FindText count from 1 and -1 means not found, as the "colon - 1" cuts show; the
// whole address is lower-cased, so the host comes back lower-case.
Text SplitUrl(const Text& Url, bool KeepPort) {
    Text t = ToLower(Url);
    if (!(TextRight(t, 1) == Text("/"))) t += "/";
    Text marker;
    if (TextLeft(t, 8) == Text("https://")) {
        marker = "https://";
    } else {
        // The test looks at the whole text, so "h/?u=http://other/" finds "other".
        if (FindText(t, "http://") == -1) t = Text("http://") + t;
        marker = "http://";
    }
    Text host = TextBetween(t, marker, "/");
    if (!KeepPort) {
        int colon = FindText(host, ":");
        if (colon != -1) host = TextLeft(host, colon - 1);
    }
    return host;
}

// The last colon of the kept host starts the port, so "a.b:81" gives 81; with no port, an address
// starting "https" gives 443 and any other 80.
int UrlPort(const Text& Url) {
    Text host = SplitUrl(Url, kKeepPort);
    int colon = FindTextReverse(host, ":");
    if (colon == -1) return TextLeft(ToLower(Url), 5) == Text("https") ? 443 : 80;
    return ToInt(TextRight(host, TextLength(host) - colon));
}

Text UrlPath(const Text& Url) {
    Text host = SplitUrl(Url);
    if (host.empty()) return "/";
    // The host is looked for after a leading scheme, so that a host such as
    // "h" or "t" is not found inside "http://".
    int start = 1;
    if (TextLeft(ToLower(Url), 7) == Text("http://")) start = 8;
    else if (TextLeft(ToLower(Url), 8) == Text("https://")) start = 9;
    int at = FindText(Url, host, start, kIgnoreCase);
    if (at == -1) return "/";
    int slash = FindText(Url, "/", at);
    if (slash == -1) return "/";
    return TextRight(Url, TextLength(Url) - slash + 1);
}

// Splits at the first colon only, so the value of "Date: 10:00" keeps its later colons; a line
// without a colon gives an empty name and value.
Text HeaderName(const Text& Line) {
    int colon = FindText(Line, ":");
    if (colon == -1) return Text();
    return TrimText(TextLeft(Line, colon - 1));
}

Text HeaderValue(const Text& Line) {
    int colon = FindText(Line, ":");
    if (colon == -1) return Text();
    return TrimText(TextRight(Line, TextLength(Line) - colon));
}

// Headers is rewritten in the caller's variable; from each Set-Cookie line only the first pair
// before ";" is kept, so "Set-Cookie: a=1; Path=/" and "set-cookie: b=2" give "a=1; b=2".
Text CollectSetCookies(Text& Headers) {
    // Every spelling of the name (ReplaceText ignores case) becomes "Set-Cookie".
    Headers = ReplaceText(Headers, "Set-Cookie", "Set-Cookie");
    Text result;
    for (const Text& line : SplitText(Headers, "\r\n")) {
        if (FindText(line, "Set-Cookie") == -1) continue;
        Text item;
        if (FindText(line, ";") == -1)
            item = TrimText(ReplaceText(line, "Set-Cookie:", Text()));
        else
            item = TrimText(TextBetween(line, "Set-Cookie:", ";"));
        result += item;
        result += "; ";
    }
    return TextLeft(result, TextLength(result) - 2);
}

Text CookieName(const Text& Item) {
    int eq = FindText(Item, "=");
    if (eq == -1) return TrimText(Item);
    return TrimText(TextLeft(Item, eq - 1));
}

// Keeps the first of items CompareText finds equal, in their first order.
Text RemoveDuplicateItems(const Text& List, const Text& Separator) {
    ValueList<Text> kept;
    for (const Text& item : SplitText(List, Separator)) {
        bool seen = false;
        for (const Text& k : kept)
            if (CompareText(k, item) == 0) {
                seen = true;
                break;
            }
        if (!seen) kept.push_back(item);
    }
    Text joined;
    for (const Text& k : kept) {
        joined += k;
        joined += Separator;
    }
    return TextLeft(joined, TextLength(joined) - TextLength(Separator));
}

// Both arguments lose their spaces in the caller's variables; new pairs come first and an old pair
// stays only when no new one has its name, so "a=1; b=2" with "b=3; c=deleted" gives "b=3; a=1".
Text MergeCookies(Text& Cookies, Text& NewCookies) {
    Cookies = RemoveSpaces(Cookies);
    NewCookies = RemoveSpaces(NewCookies);
    ValueList<Text> merged = SplitText(NewCookies, ";");
    for (const Text& old : SplitText(Cookies, ";")) {
        Text name = CookieName(old);
        bool known = false;
        for (const Text& m : merged)
            if (CompareText(CookieName(m), name) == 0) {
                known = true;
                break;
            }
        if (!known) merged.push_back(old);
    }
    Text built;
    for (const Text& m : merged) {
        if (TextRight(m, 8) == Text("=deleted")) continue;
        built += m;
        built += "; ";
    }
    built = TextLeft(built, TextLength(built) - 2);
    Cookies = RemoveDuplicateItems(built, "; ");
    return Cookies;
}

// "host:80" gives "host", as anything before the first colon counts.
Text UrlScheme(const Text& Address) {
    int colon = FindText(Address, ":");
    if (colon == -1) return Text();
    return ToLower(TextLeft(Address, colon - 1));
}

// The last segment after any "/" or "\"; without KeepQuery the part from "?" is cut and only then
// is the name lower-cased.
Text UrlFileName(const Text& Address, bool KeepQuery) {
    Text t = ReplaceText(Address, "\\", "/");
    int slash = FindTextReverse(t, "/");
    if (slash != -1) t = TextRight(t, TextLength(t) - slash);
    if (!KeepQuery) {
        int q = FindText(t, "?");
        if (q != -1) t = ToLower(TextLeft(t, q - 1));
    }
    return t;
}

}  // namespace velmo
