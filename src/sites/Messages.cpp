// The message texts, built once from our UTF-8 sources into GBK.
#include "sites/Messages.h"

#include "base/CodePage.h"

namespace velmo::messages {

Text DefaultCaption() { return Gbk("信息："); }

Message NotLatestVersion() { return {Gbk("当前不是最新版本"), DefaultCaption()}; }
Message ParseError() { return {Gbk("解析出错！！！"), Gbk("提示：")}; }
Message EnterAddress() { return {Gbk("请输入地址"), DefaultCaption()}; }
Message HeadlineNotice() {
    return {Gbk("温馨提示，请多解析几次如果真实地址没有，请从新解析"), DefaultCaption()};
}
Message BadFileName() {
    return {Gbk("编号不能用作文件名（不能为空，不能含有 / \\ .. 或控制字符，须是有效的 GBK 文字，"
                "不超过 251 字节），没有下载文件"),
            DefaultCaption()};
}
Message DownloadFailed(const Text& address) {
    return {Gbk("下载失败，已有的文件没有改动：") + address, DefaultCaption()};
}
Message SaveFailed(const Text& path) {
    return {Gbk("保存文件失败：") + path, DefaultCaption()};
}

}  // namespace velmo::messages
