// The message texts, built once from our UTF-8 sources into GBK.
#include "sites/Messages.h"

#include "base/CodePage.h"

namespace velmo::messages {

Text DefaultCaption() { return Gbk("信息："); }

Message NotLatestVersion() { return {Gbk("当前不是最新版本"), DefaultCaption()}; }
Message ParseError() { return {Gbk("解析出错！！！"), Gbk("提示：")}; }

}  // namespace velmo::messages
