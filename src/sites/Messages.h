// The message boxes of the parse command: texts and captions.
#pragma once

#include "base/Text.h"

namespace velmo::messages {

struct Message {
    Text text;
    Text caption;
};

// Caption of every message that has none of its own.
Text DefaultCaption();  // "信息："

Message NotLatestVersion();  // the update gate closes
Message ParseError();        // "解析出错！！！" with "提示："
Message EnterAddress();      // site 9 with an empty address box
Message HeadlineNotice();    // at the start of site 17
// Site 5's code cannot name a file in the download folder.
Message BadFileName();
// Site 5's download failed (no connection, no answer, an error status, a
// body cut short); the text ends with the address and says the file was
// left as it was.
Message DownloadFailed(const Text& address);
// Site 5's file could not be written; the text ends with the path.
Message SaveFailed(const Text& path);

}  // namespace velmo::messages
