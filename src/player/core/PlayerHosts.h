// Every outside service the player resolves special addresses through, in
// one table, with the two video-site domains and the channel tag. The tests
// and the demo send each of these hosts to loopback through VELMO_CONNECT_TO.
#pragma once

namespace velmo::player::hosts {

// The player module's address service: numeric item ids and the music-video
// fallback.
inline constexpr const char* PlayerServiceHost = "www.tovk.com";
// Live channels ("ty://" and "hd@" addresses).
inline constexpr const char* LiveChannelHost = "live.tovk.com";
// The three song searches ("mp3://"), asked in this order.
inline constexpr const char* SongXmlHost = "box.zhangmen.baidu.com";
inline constexpr const char* SongLinksHost = "api.songlinks.cn";
inline constexpr const char* SongMmiHost = "music.sina.com.cn";
// The music-video site ("yyt://").
inline constexpr const char* MusicVideoHost = "www.yinyuetai.com";
// Video site A: its play pages carry this domain and "/v_"; its data service.
inline constexpr const char* VideoSiteADomain = "youku.com";
inline constexpr const char* VideoJsonHost = "v.youku.com";
// The video search service and the music-video file server ("qqmv://").
inline constexpr const char* VideoSearchHost = "sns.video.qq.com";
inline constexpr const char* VideoFileHost = "vhot.qqvideo.tc.qq.com";
// Video site B: its play pages carry this domain and "?v="; its address service.
inline constexpr const char* VideoSiteBDomain = "tudou.com";
inline constexpr const char* VideoAddressHost = "v2.tudou.com";

// The domain-style tag a live-channel request names itself with.
inline constexpr const char* ChannelSiteTag = "WWW.TOVK.COM";

}  // namespace velmo::player::hosts
