// The parse frame's own message boxes: texts and captions. The messages
// that belong to one site are in its site file.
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

}  // namespace velmo::messages
