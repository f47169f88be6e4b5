// The sample sites' hosts as the tests expect them, written out: a test that
// checks where a request went names the host itself rather than reading it
// back from the site file under test.
#pragma once

namespace velmo::hosts {

// 0 dj耶耶网
inline constexpr const char* DjyeyeSite = "www.djye.com";
inline constexpr const char* DjyeyePicture = "img.djye.com";
inline constexpr const char* DjyeyeMedia = "mp3.djye.com";
// 1 dj嗨嗨网
inline constexpr const char* DjhaihaiSite = "www.djkk.com";
inline constexpr const char* DjhaihaiPicture = "img.djkk.com";
inline constexpr const char* DjhaihaiMix = "mix.djkk.com";
// 2 dj水晶网
inline constexpr const char* DjshuijingSite = "www.djsj.com";
inline constexpr const char* DjshuijingPicture = "img.djsj.com";
inline constexpr const char* DjshuijingMediaCache = "cache.djsj.com";
// 3 要听舞曲网
inline constexpr const char* YaotingSite = "www.yaoting.com";
inline constexpr const char* YaotingMedia = "mp3.yaoting.com";
// 4 DJ摇头站 (page, pictures and the media prefix come from one host)
inline constexpr const char* YaotouSite = "www.djyaotou.com";
// 5 清风dj网
inline constexpr const char* QingfengPage = "www.vvvdj.com";
inline constexpr const char* QingfengMedia = "tspc.vvvdj.com";
// 6 DJ混音舞曲网 (media served on port 81)
inline constexpr const char* HunyinSite = "www.dj95.com";
inline constexpr const char* HunyinMedia = "mp4.dj95.com";
// 7 dj娱乐网
inline constexpr const char* YuleSite = "www.djyule.com";
// 8 美拍视频
inline constexpr const char* MeipaiSite = "www.meipai.com";
// 9 ik深港dj网: its host's label between "www." and ".com" is checked.
inline constexpr const char* IkSite = "www.ik123.com";
inline constexpr const char* IkDomainLabel = "ik123";
inline constexpr const char* IkPicture = "p.ik123.com";
inline constexpr const char* IkNameTag = "ik123";
// 10 快手视频
inline constexpr const char* KuaishouSite = "www.kuaishou.com";
// 11 YY神曲
inline constexpr const char* YySite = "shenqu.yy.com";
// 12 小哈秀: its share links go through the weibo share service.
inline constexpr const char* XiaohaSite = "www.xiaokaxiu.com";
inline constexpr const char* ShareService = "service.weibo.com";
inline constexpr const char* XiaohaVideo = "www.xiaokaxiu.com";
// 13 秒拍 and the stream server both 秒拍 and 小哈秀 results point at
inline constexpr const char* MiaopaiSite = "www.miaopai.com";
inline constexpr const char* MiaopaiStream = "gslb.miaopai.com";
// 14 微录客
inline constexpr const char* WeilukeSite = "www.vlook.cn";
// 15 新浪微博 and the value of the "SUB" cookie its pages want
inline constexpr const char* WeiboSite = "weibo.com";
inline constexpr const char* WeiboSubCookie = "100";
// 16 百思不得姐
inline constexpr const char* BudejieSite = "www.budejie.com";
// 17 今日头条 and its video API
inline constexpr const char* ToutiaoSite = "www.toutiao.com";
inline constexpr const char* ToutiaoVideoApi = "ib.365yg.com";
// 18 B站 and its play-address API
inline constexpr const char* BilibiliSite = "www.bilibili.com";
inline constexpr const char* BilibiliApi = "api.bilibili.com";
// 19 配音秀
inline constexpr const char* PeiyinxiuSite = "www.peiyinxiu.com";

}  // namespace velmo::hosts
