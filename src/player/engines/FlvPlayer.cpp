// The movie engine's operations.
#include "player/engines/FlvPlayer.h"

#include "player/engines/CachedFile.h"
#include "text/TextOps.h"

namespace velmo::player {

void FlvPlayer::Create(WindowHandle parent, int left, int top, int width, int height,
                       RightClickCallback callback) {
    // The movie is part of the program: nothing is written to disk or loaded
    // from it, so only the control's own steps remain.
    control_.Create(parent, left, top, width, height, callback);
    control_.SetAllowFullScreen("true");
    // Writes the movie's "playvolume" variable, so each new control starts at full volume before
    // any address is set.
    SetVolume(100);
}

void FlvPlayer::SetVolume(int volume) { control_.SetVariable("playvolume", ToText(volume)); }

Text FlvPlayer::ExtractBetween(const Text& text, const Text& left, const Text& right) {
    // The search starts at offset 0 and ignores case, so the markers match whatever case the
    // answer uses.
    return TextBetween(text, left, right, 0, kIgnoreCase);
}

Text FlvPlayer::Between(const char* function) {
    Text request = Text("<invoke name='") + Text(function) + Text("' returntype='xml'></invoke>");
    return ExtractBetween(control_.CallFunction(request), "<string>", "</string>");
}

// Parses the number in the "qbfzt" answer; FlvStateOf expects it to be 0 to 4 and treats anything
// else as stopped.
int FlvPlayer::ControlState() { return ToInt(Between("qbfzt")); }
void FlvPlayer::Seek(int seconds) { control_.SetVariable("playkj", ToText(seconds)); }
int FlvPlayer::TotalSeconds() { return ToInt(Between("zsj")); }
int FlvPlayer::PlayedSeconds() { return ToInt(Between("bfsj")); }
int FlvPlayer::LoadedPercent() { return ToInt(Between("bfhc")); }

// Minutes may pass 59: "75:10" gives 75*60+10 = 4510, while an "h:mm:ss" text has three parts and
// gives 0.
int MinutesSecondsOf(const Text& time) {
    ValueList<Text> parts = SplitText(time, ":");
    if (parts.size() != 2) return 0;
    return ToInt(parts[0]) * 60 + ToInt(parts[1]);
}

int FlvPlayer::PositionSeconds() { return MinutesSecondsOf(PositionTimeText()); }

int FlvStateOf(const Text& status, int c, const Text& position, const Text& total) {
    // Used for play states 1 and 3: equal position and total texts, e.g. "03:20" and "03:20", mean
    // the movie ran to its end; otherwise it is still loading.
    const int finishedOrLoading = position == total ? kMovieStopped : kMovieLoading;
    switch (c) {
    case 0: return kMovieStopped;
    case 1:
        if (status == Text("NetStream.Buffer.Full") || status == Text("NetStream.Play.Start")) return kMoviePlaying;
        if (status == Text("NetStream.Buffer.Empty")) return kMovieBufferEmpty;
        return finishedOrLoading;
    case 2: return kMoviePaused;
    case 3: return finishedOrLoading;
    case 4: return kMovieNotFound;
    default: return kMovieStopped;
    }
}

int FlvPlayer::State() {
    // Four calls, in this order.
    const Text status = StreamStatus();
    const int c = ControlState();
    const Text position = PositionTimeText();
    const Text total = TotalTimeText();
    return FlvStateOf(status, c, position, total);
}

// Looks up the cache by the address the movie reports for "qurl".
Bytes FlvPlayer::CachedMedia() { return FindCachedFile(MovieUrl()); }

}  // namespace velmo::player
