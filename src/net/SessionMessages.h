// The session client's failures, "700 ..." to "713 ...": one table of the
// stage that failed, its code and its message, read both to choose the code
// for a failed stage and to give the message for a code.
#pragma once

#include <optional>

#include "base/Text.h"
#include "platform/HttpTransport.h"

namespace velmo {

struct SessionFailure {
    // The transport's stage; none for the two checks made before the
    // transport is asked (HTTP available, the address split).
    std::optional<HttpFailure> failure;
    int code;
    const char* message;  // UTF-8 here; written out in GBK
};

inline constexpr int kNoHttpCode = 700;
inline constexpr int kBadAddressCode = 701;

// The numbers have no 706.
inline constexpr SessionFailure kSessionFailures[] = {
    {std::nullopt, kNoHttpCode, "700 当前系统不支持WinHttp服务!"},
    {std::nullopt, kBadAddressCode, "701 解析URL地址失败!"},
    {HttpFailure::Session, 702, "702 创建WinHttp会话失败!"},
    {HttpFailure::Connection, 703, "703 创建WinHttp连接失败!"},
    {HttpFailure::Request, 704, "704 创建WinHttp请求失败!"},
    {HttpFailure::Timeouts, 705, "705 设置超时时间失败!"},
    {HttpFailure::Credentials, 707, "707 设置代理凭证失败!"},
    {HttpFailure::Cookies, 708, "708 禁止自动设置Cookies失败!"},
    {HttpFailure::Redirects, 709, "709 重定向设置失败!"},
    {HttpFailure::Headers, 710, "710 设置协议头失败!"},
    {HttpFailure::Send, 711, "711 发送请求失败!"},
    {HttpFailure::Receive, 712, "712 服务器未响应!"},
    {HttpFailure::Body, 713, "713 读取数据失败!"},
};

// The code for a failed stage of the transport; 0 for None.
constexpr int SessionCode(HttpFailure failure) {
    for (const SessionFailure& row : kSessionFailures)
        if (row.failure == failure) return row.code;
    return 0;
}

// The message for a failure code (700-705, 707-713); empty for any other.
Text SessionMessage(int code);
// The message for a failed stage of the transport; empty for None.
inline Text SessionMessage(HttpFailure failure) { return SessionMessage(SessionCode(failure)); }

}  // namespace velmo
