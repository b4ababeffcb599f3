/*
 * Plays a parsed movie against the host's clock and paints its current frame. A call to Sync turns
 * elapsed time into steps; a step moves the root timeline, then the sprites placed under it, by
 * replaying display-list changes, and the actions of the frames reached wait in a queue until the
 * moves are done. Drawing walks the same display lists, combining matrices and colour transforms
 * on the way down to the shapes. Timelines are known by id in a shared table, so queued actions
 * and script targets can outlive the timeline they name. Work, placed instances and drawn edges
 * are counted against limits across timelines, so code that adds or removes instances must keep
 * the counts in step.
 */
#include "platform/flash/SwfPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace flash {

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts matter too: std::tolower is undefined for a negative char.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// Gives a number the text a script sees: 3.0 becomes "3", 0.5 becomes "0.5". Whole values from
// 1e15 up take the 15-digit form and may show an exponent, as in "1e+15", so the text fits the
// 32-byte buffer.
std::string NumberText(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
    char buffer[32];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    else
        std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// A whole decimal number, or nothing.
std::optional<int> WholeNumber(std::string_view s) {
    // Nine digits at most keep the sum below within an int: the largest is 999999999. Longer text,
    // signs and spaces give nothing, and the goto action then takes the text as a frame label.
    if (s.empty() || s.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// Enters the new timeline in the table of live ones under a fresh id, which is how Find reaches
// it. A parent of 0 marks the root. The step of birth is kept so that StepSprites does not advance
// a sprite in the step that placed it.
SwfPlayer::TimelineState::TimelineState(SwfPlayer& o, const Timeline* t, std::uint64_t p)
    : owner(o), timeline(t), id(o.nextId_++), parent(p), bornStep(o.step_) {
    owner.live_[id] = this;
}

// Gives back the count of this timeline's own entries. Sprites inside the list are destroyed after
// this body and subtract theirs themselves, so code that clears a list must take off just that
// list's size.
SwfPlayer::TimelineState::~TimelineState() {
    owner.placed_ -= list.size();
    owner.live_.erase(id);
}

SwfPlayer::SwfPlayer() = default;

// The timelines' destructors use the live table and the placed count, so the tree is torn down
// here while those members still exist, whatever order they are declared in.
SwfPlayer::~SwfPlayer() {
    root_.reset();
}

// Replaces the movie. Timelines and queued actions point into the old movie's data, so both are
// dropped before it is. A failed parse leaves the player empty and stopped; after a good one no
// frame is entered until the first Sync, Start or GotoFrame.
bool SwfPlayer::LoadMovie(const std::uint8_t* data, std::size_t size) {
    root_.reset();
    pending_.clear();
    variables_.clear();
    variableBytes_ = 0;
    movie_ = Movie::Parse(data, size);
    started_ = false;
    playing_ = false;
    carry_ = 0;
    if (!movie_) return false;
    background_ = static_cast<std::int32_t>(movie_->backgroundRgb);
    root_ = std::make_unique<TimelineState>(*this, &movie_->root, 0);
    playing_ = true;
    return true;
}

// Stage bounds are in twips, 20 to a pixel: a width of 11000 gives 550. A part of a pixel is cut
// off.
int SwfPlayer::StageWidth() const {
    return movie_ ? static_cast<int>((movie_->xMax - movie_->xMin) / 20) : 0;
}

int SwfPlayer::StageHeight() const {
    return movie_ ? static_cast<int>((movie_->yMax - movie_->yMin) / 20) : 0;
}

double SwfPlayer::FrameRate() const {
    if (!movie_) return 0;
    // A rate of zero or less would give Sync an interval that is infinite or negative; 12 frames a
    // second stands in for it.
    return movie_->frameRate > 0 ? movie_->frameRate : 12.0;
}

std::int64_t SwfPlayer::Now() {
    return host_ ? host_->NowMilliseconds() : 0;
}

void SwfPlayer::Invalidate() {
    if (host_) host_->OnInvalidate();
}

// Enters the first frame and runs its actions. The started mark is set first, so a host callback
// made from those actions cannot start the movie a second time, and the clock is taken here so
// that time before the start is not caught up.
void SwfPlayer::Start() {
    if (started_ || !root_) return;
    started_ = true;
    last_ = Now();
    carry_ = 0;
    if (!root_->timeline->frames.empty()) Goto(*root_, 0);
    RunPending();
    Invalidate();
}

// Brings the movie up to the host's clock and gives it a fresh work budget. At 12 frames a second
// the interval is about 83.3 ms, so 200 ms since the last call make two steps and about 33.3 ms
// are carried to the next one.
void SwfPlayer::Sync() {
    if (!root_) return;
    work_ = 0;
    if (!started_) {
        Start();
        return;
    }
    const std::int64_t now = Now();
    // While stopped, the clock reading still moves on; otherwise the whole pause would be caught
    // up at once on resuming.
    if (!playing_) {
        last_ = now;
        carry_ = 0;
        return;
    }
    double elapsed = carry_ + static_cast<double>(now - last_);
    last_ = now;
    const double interval = 1000.0 / FrameRate();
    int steps = 0;
    while (elapsed >= interval && playing_) {
        elapsed -= interval;
        Step();
        // After a long gap the time left over is thrown away, so one call does a bounded number of
        // steps and the next does not inherit the backlog.
        if (++steps == kMaxCatchUp) {
            elapsed = 0;
            break;
        }
    }
    carry_ = playing_ ? elapsed : 0;
}

// The step number rises before anything moves, so sprites placed during this step carry the same
// number and wait for the next one. Actions run after the root and the sprites have moved, and
// thus see the finished lists.
void SwfPlayer::Step() {
    ++step_;
    const int frames = static_cast<int>(root_->timeline->frames.size());
    if (root_->frame + 1 < frames) {
        Goto(*root_, root_->frame + 1);
    } else if (!loop_) {
        // Without looping, the end of the root stops the whole movie: returning here leaves the
        // nested sprites on their frames as well. With looping, a root of a single frame stays
        // where it is while its sprites go on.
        playing_ = false;
        return;
    } else if (frames > 1) {
        Goto(*root_, 0);
    }
    StepSprites(*root_);
    RunPending();
    Invalidate();
}

void SwfPlayer::StepSprites(TimelineState& tl) {
    // Ids first: stepping a sprite can run nothing yet (actions wait), but a goto rebuilds
    // lists, so the walk goes by what is alive.
    std::vector<std::uint64_t> ids;
    for (auto& [depth, instance] : tl.list)
        if (instance.sprite) ids.push_back(instance.sprite->id);
    for (std::uint64_t id : ids) {
        TimelineState* s = Find(id);
        if (!s) continue;
        const int frames = static_cast<int>(s->timeline->frames.size());
        // Sprites wrap to their first frame whatever the movie's loop setting. One born in this
        // step is held back, or it would leave its first frame before it was ever drawn.
        if (s->playing && s->bornStep < step_ && frames > 1)
            Goto(*s, s->frame + 1 < frames ? s->frame + 1 : 0);
        // Children are gathered after the sprite's own move, so those the move took away are not
        // stepped and those it placed are held back by their birth step.
        if ((s = Find(id))) StepSprites(*s);
    }
}

// Frames store changes, not whole lists, so a list depends on the frames before it. Going from 2
// to 5 applies the changes of 3, 4 and 5; going from 5 to 2 empties the list and applies 0, 1 and
// 2, which creates the sprites anew. A frame out of range, or the current one, does nothing.
// Actions are queued, not run: the caller must see to RunPending.
void SwfPlayer::Goto(TimelineState& tl, int frame) {
    const int frames = static_cast<int>(tl.timeline->frames.size());
    if (frame < 0 || frame >= frames || frame == tl.frame) return;
    if (frame < tl.frame) {
        placed_ -= tl.list.size();
        tl.list.clear();
        tl.frame = -1;
    }
    for (int f = tl.frame + 1; f <= frame; ++f)
        for (const PlaceOp& op : tl.timeline->frames[static_cast<std::size_t>(f)].ops)
            Apply(tl, op);
    tl.frame = frame;
    // Actions are queued for the frame arrived at, not for those passed over. Sprites placed on
    // the way have already queued their first frame's actions, which therefore run before these.
    Queue(tl, frame);
}

void SwfPlayer::Apply(TimelineState& tl, const PlaceOp& op) {
    // Past the work budget further changes are dropped, so a long seek through a crowded timeline
    // ends soon, with its list incomplete.
    if (++work_ > kMaxWork) return;
    auto it = tl.list.find(op.depth);
    if (op.remove) {
        if (it != tl.list.end()) {
            tl.list.erase(it);
            --placed_;
        }
        return;
    }
    // Matters for moves: a change to an undefined character, or to the one already there, keeps
    // what stands at the depth, so a sprite is not restarted by it. A plain placement is accepted
    // even if the character is unknown; it holds the depth and draws nothing.
    const bool known = op.character && (movie_->shapes.count(*op.character) ||
                                        movie_->sprites.count(*op.character));
    Instance* target = nullptr;
    if (op.move) {
        if (it == tl.list.end()) return;
        target = &it->second;
        if (known && *op.character != target->character) {
            target->character = *op.character;
            NewSprite(tl, *target);
        }
    } else {
        if (!op.character) return;
        if (it == tl.list.end()) {
            if (placed_ >= kMaxPlaced) return;
            it = tl.list.emplace(op.depth, Instance{}).first;
            ++placed_;
        } else {
            // Placing on an occupied depth starts from a blank instance, dropping the old sprite,
            // name and transforms. The slot was counted already, so the placed count stays.
            it->second = Instance{};
        }
        target = &it->second;
        target->character = *op.character;
        NewSprite(tl, *target);
    }
    // Fields the change does not carry keep their value: the earlier one for a move, the default
    // for a new placement. A clip depth of 0 means not given.
    if (op.matrix) target->matrix = *op.matrix;
    if (op.cxform) target->cxform = *op.cxform;
    if (op.ratio) target->ratio = *op.ratio;
    if (op.name) target->name = *op.name;
    if (op.clipDepth) target->clipDepth = op.clipDepth;
}

// Gives the instance a timeline of its own if its character is a sprite, and enters its first
// frame, which may place further sprites through Apply. The nesting limit ends that recursion for
// a sprite that contains itself.
void SwfPlayer::NewSprite(TimelineState& tl, Instance& instance) {
    instance.sprite.reset();
    auto sprite = movie_->sprites.find(instance.character);
    if (sprite == movie_->sprites.end() || Nesting(tl) >= kMaxNesting) return;
    instance.sprite = std::make_unique<TimelineState>(*this, &sprite->second.timeline, tl.id);
    Goto(*instance.sprite, 0);
}

// Counts the steps up to the root: 0 for the root itself, 1 for a sprite placed on it.
int SwfPlayer::Nesting(const TimelineState& tl) {
    int n = 0;
    for (const TimelineState* s = &tl; s && s->parent != 0; s = Find(s->parent)) ++n;
    return n;
}

// Keeps a pointer to the code, which lives as long as the movie, but only the id of the timeline,
// which a later goto may destroy before its turn comes.
void SwfPlayer::Queue(const TimelineState& tl, int frame) {
    for (const auto& code : tl.timeline->frames[static_cast<std::size_t>(frame)].actions)
        pending_.push_back(PendingActions{tl.id, &code});
}

void SwfPlayer::RunPending() {
    int runs = 0;
    while (!pending_.empty()) {
        const PendingActions next = pending_.front();
        pending_.pop_front();
        // Running an action can queue more, which join the end of the queue. Two frames that send
        // the movie to each other would keep it filled for good, so past the limit the rest is
        // dropped.
        if (++runs > kMaxActionRuns) {
            pending_.clear();
            break;
        }
        Run(next.timeline, *next.code);
    }
}

SwfPlayer::TimelineState* SwfPlayer::Find(std::uint64_t id) {
    auto it = live_.find(id);
    return it == live_.end() ? nullptr : it->second;
}

// Walks a path one part at a time, with slashes and dots both separating and case ignored:
// "_root.menu/item" goes to the root, then its sprite named menu, then item inside that. A leading
// slash starts at the root, an empty path gives the start itself, and a part that matches nothing
// gives null. Where names repeat, the first in the list wins.
SwfPlayer::TimelineState* SwfPlayer::Resolve(TimelineState* from, std::string_view path) {
    if (!from) return nullptr;
    TimelineState* at = from;
    if (!path.empty() && path.front() == '/') {
        at = root_.get();
        path.remove_prefix(1);
    }
    while (!path.empty() && at) {
        const std::size_t cut = path.find_first_of("/.");
        std::string_view part = path.substr(0, cut);
        // The test for the last part is needed: npos + 1 wraps to 0, and the substring would be
        // the same path again without end.
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        if (part.empty() || SameText(part, "this")) continue;
        if (SameText(part, "_root") || SameText(part, "_level0")) {
            at = root_.get();
        } else if (part == ".." || SameText(part, "_parent")) {
            at = at->parent ? Find(at->parent) : nullptr;
        } else {
            TimelineState* child = nullptr;
            for (auto& [depth, instance] : at->list)
                if (instance.sprite && SameText(instance.name, part)) {
                    child = instance.sprite.get();
                    break;
                }
            at = child;
        }
    }
    return at;
}

// Passes commands to the host and ignores other addresses, so a movie cannot open a page from
// here. "FSCommand:quit" reaches the host as "quit", with the target text as its argument.
void SwfPlayer::Url(std::string_view url, std::string_view target) {
    static constexpr std::string_view kCommand = "FSCommand:";
    if (host_ && StartsWithText(url, kCommand))
        host_->OnFSCommand(url.substr(kCommand.size()), target);
}

// Runs one action body. Values are kept as text; the stack and the constant pool last for this
// body, while variables are shared by the whole movie. A cut-off record ends the body, keeping
// what it has done so far. If the timeline is gone, its moves do nothing, but variables and
// commands still work.
void SwfPlayer::Run(std::uint64_t timeline, const std::vector<std::uint8_t>& code) {
    const std::uint64_t base = timeline;
    std::uint64_t target = timeline;  // 0: a setTarget that named nothing
    std::vector<std::string> stack;
    std::size_t stackBytes = 0;
    std::vector<std::string> pool;
    auto push = [&](std::string v) {
        stackBytes += v.size();
        stack.push_back(std::move(v));
    };
    // Popping an empty stack gives empty text, so a body that pops too much goes on with blanks.
    auto pop = [&] {
        if (stack.empty()) return std::string();
        std::string v = std::move(stack.back());
        stack.pop_back();
        stackBytes -= v.size();
        return v;
    };
    // Moves the current target, then sets its play state if one is given. The range is tested here
    // as well as in Goto because a bad frame must leave the play state alone too, while a goto to
    // the current frame must still set it.
    auto goTo = [&](int frame, std::optional<bool> play) {
        TimelineState* t = Find(target);
        if (!t) return;
        const int frames = static_cast<int>(t->timeline->frames.size());
        if (frame < 0 || frame >= frames) return;
        const bool isRoot = t == root_.get();
        Goto(*t, frame);
        if (play) {
            if (isRoot)
                SetPlaying(*play);
            else if ((t = Find(target)))
                t->playing = *play;
        }
    };
    auto frameOf = [&](std::string_view label) {
        TimelineState* t = Find(target);
        return t ? movie_->FindLabel(*t->timeline, std::string(label)) : -1;
    };
    std::size_t pos = 0;
    const std::size_t size = code.size();
    while (pos < size) {
        // The work count is shared with the steps and the other bodies run since it was last
        // reset, so many small bodies cannot exceed together what one long one may not.
        if (++work_ > kMaxWork || stackBytes > kMaxStackBytes) return;
        const std::uint8_t op = code[pos++];
        if (op == 0) break;
        std::size_t length = 0;
        // Codes from 0x80 up carry a 16-bit length, low byte first, and then their arguments. The
        // bytes 81 02 00 05 00 are a goto with two argument bytes, naming frame 5 counted from 0.
        if (op >= 0x80) {
            if (size - pos < 2) break;
            length = code[pos] | code[pos + 1] << 8;
            pos += 2;
            if (length > size - pos) break;
        }
        const std::uint8_t* args = code.data() + pos;
        auto text = [&](std::size_t& at) {  // a terminated string inside the arguments
            std::string s;
            while (at < length && args[at] != 0) s.push_back(static_cast<char>(args[at++]));
            // Steps over the terminator even when it is missing, so the position can end at length
            // + 1. Callers must test it with "less than", not "not equal".
            ++at;
            return s;
        };
        // Looked up afresh for each action, since a goto just before may have destroyed the
        // target.
        TimelineState* t = Find(target);
        const int current = t ? t->frame : -1;
        switch (op) {
            case 0x04:
                goTo(current + 1, false);
                break;
            case 0x05:
                goTo(current - 1, false);
                break;
            case 0x06:
            case 0x07:
                // The root's play state goes through SetPlaying, which also resets the clock; a
                // sprite just has its own flag.
                if (t == root_.get())
                    SetPlaying(op == 0x06);
                else if (t)
                    t->playing = op == 0x06;
                break;
            case 0x81:
                if (length >= 2) goTo(args[0] | args[1] << 8, std::nullopt);
                break;
            case 0x8C: {
                std::size_t at = 0;
                goTo(frameOf(text(at)), std::nullopt);
                break;
            }
            case 0x83: {
                std::size_t at = 0;
                const std::string url = text(at);
                const std::string window = text(at);
                Url(url, window);
                break;
            }
            case 0x8B: {
                std::size_t at = 0;
                const std::string name = text(at);
                // Names are resolved from the timeline the body belongs to, not from the current
                // target, so successive changes of target do not build on each other. An empty
                // name returns to that timeline.
                TimelineState* resolved = name.empty() ? Find(base) : Resolve(Find(base), name);
                target = resolved ? resolved->id : 0;
                break;
            }
            case 0x88: {
                pool.clear();
                std::size_t at = 2;
                const std::size_t count = length >= 2 ? (args[0] | args[1] << 8) : 0;
                // Stops at the end of the arguments even if the count promises more; an index into
                // the missing part later gives "undefined".
                for (std::size_t i = 0; i < count && at < length; ++i) pool.push_back(text(at));
                break;
            }
            case 0x96: {
                std::size_t at = 0;
                // One push action can hold several values, each a type byte followed by its data,
                // until the arguments run out.
                while (at < length) {
                    if (++work_ > kMaxWork || stackBytes > kMaxStackBytes) return;
                    const std::uint8_t type = args[at++];
                    auto need = [&](std::size_t n) { return length - std::min(at, length) >= n; };
                    switch (type) {
                        case 0:
                            push(text(at));
                            break;
                        case 1: {
                            if (!need(4)) return;
                            float f;
                            std::memcpy(&f, args + at, 4);
                            at += 4;
                            push(NumberText(f));
                            break;
                        }
                        case 2:
                            push("null");
                            break;
                        case 3:
                            push("undefined");
                            break;
                        case 4:  // register: registers are not kept
                            if (!need(1)) return;
                            ++at;
                            push("undefined");
                            break;
                        case 5:
                            if (!need(1)) return;
                            push(args[at++] ? "true" : "false");
                            break;
                        case 6: {
                            if (!need(8)) return;
                            // Stored as the high 32 bits first, then the low ones.
                            std::uint8_t bytes[8];
                            // The halves are swapped back for a little-endian machine: 1.0 is
                            // stored as 00 00 F0 3F 00 00 00 00 and becomes 00 00 00 00 00 00 F0
                            // 3F, pushed as "1".
                            std::memcpy(bytes, args + at + 4, 4);
                            std::memcpy(bytes + 4, args + at, 4);
                            double d;
                            std::memcpy(&d, bytes, 8);
                            at += 8;
                            push(NumberText(d));
                            break;
                        }
                        case 7: {
                            if (!need(4)) return;
                            // The top byte is shifted as unsigned because shifting it into the
                            // sign bit of an int could overflow. FF FF FF FF comes out as -1.
                            const std::int32_t v = static_cast<std::int32_t>(
                                args[at] | args[at + 1] << 8 | args[at + 2] << 16 |
                                static_cast<std::uint32_t>(args[at + 3]) << 24);
                            at += 4;
                            push(NumberText(v));
                            break;
                        }
                        case 8:
                        case 9: {
                            const std::size_t n = type == 8 ? 1 : 2;
                            if (!need(n)) return;
                            const std::size_t index =
                                n == 1 ? args[at] : (args[at] | args[at + 1] << 8);
                            at += n;
                            // A bad index still pushes a value, so that later pops find their
                            // operands in the right places.
                            push(index < pool.size() ? pool[index] : "undefined");
                            break;
                        }
                        default:
                            return;  // an unknown value type: the rest cannot be read
                    }
                }
                break;
            }
            case 0x17:
                pop();
                break;
            case 0x9A: {
                // Operands come off in reverse: the window was pushed last and is taken first.
                // Setting a variable likewise takes the value before the name.
                const std::string window = pop();
                const std::string url = pop();
                Url(url, window);
                break;
            }
            case 0x9F: {
                const bool play = length >= 1 && (args[0] & 1) != 0;
                const std::string frame = pop();
                // Text of up to nine digits is taken as a frame number even if a label reads the
                // same: "5" goes to index 4. "0" gives -1, which goTo refuses.
                if (std::optional<int> n = WholeNumber(frame))
                    goTo(*n - 1, play);  // frame numbers on the stack count from 1
                else
                    goTo(frameOf(frame), play);
                break;
            }
            case 0x1C: {
                const std::string name = pop();
                auto it = variables_.find(name);
                // A script reads a missing variable as "undefined", whereas GetVariable gives the
                // host empty text.
                push(it == variables_.end() ? "undefined" : it->second);
                break;
            }
            case 0x1D: {
                const std::string value = pop();
                SetVariable(pop(), value);
                break;
            }
            case 0x99:  // jump
            case 0x9D:  // if
                // A branch ends the body; running straight on would carry out actions the branch
                // may have been meant to pass over.
                return;
            default:
                break;
        }
        // Moves by the stated length, not by what the action read, so unknown actions and surplus
        // arguments are stepped over.
        pos += length;
    }
}

void SwfPlayer::Play() {
    SetPlaying(true);
}

// Going from stopped to playing restarts the clock, so the time spent stopped is not caught up.
// Playing while already playing keeps the fraction of a frame carried so far. Without a movie the
// state stays stopped.
void SwfPlayer::SetPlaying(bool playing) {
    if (playing && !playing_) {
        last_ = Now();
        carry_ = 0;
    }
    playing_ = playing && root_;
}

bool SwfPlayer::IsPlaying() {
    Sync();
    return playing_;
}

// Jumps and runs the frame's actions without changing the play state. On a movie not yet started
// this counts as the start, so the first frame's actions are not run on the way.
void SwfPlayer::GotoFrame(int frame) {
    if (!root_) return;
    work_ = 0;
    if (!started_) {
        started_ = true;
        last_ = Now();
    }
    Goto(*root_, frame);
    RunPending();
    Invalidate();
}

void SwfPlayer::Back() {
    if (root_ && root_->frame > 0) GotoFrame(root_->frame - 1);
}

void SwfPlayer::Forward() {
    if (root_) GotoFrame(root_->frame + 1);
}

// Counts from 0. The lower bound covers a movie with no frames, where none has been entered.
int SwfPlayer::CurrentFrame() {
    Sync();
    return root_ ? std::max(0, root_->frame) : 0;
}

int SwfPlayer::TotalFrames() const {
    return movie_ ? static_cast<int>(movie_->root.frames.size()) : 0;
}

// Gives the nearest label at or before the current frame: with "intro" on frame 0 and "menu" on
// 10, frame 7 gives "intro".
std::string SwfPlayer::CurrentLabel(std::string_view target) {
    Sync();
    TimelineState* t = Resolve(root_.get(), target);
    if (!t) return {};
    for (int f = t->frame; f >= 0; --f) {
        const std::string& label = t->timeline->frames[static_cast<std::size_t>(f)].label;
        if (!label.empty()) return label;
    }
    return {};
}

// Runs a frame's actions on the target without going there: its frame and display list change only
// if the actions themselves move it.
void SwfPlayer::CallFrame(std::string_view target, int frame) {
    TimelineState* t = Resolve(root_.get(), target);
    if (!t || frame < 0 || frame >= static_cast<int>(t->timeline->frames.size())) return;
    work_ = 0;
    Queue(*t, frame);
    RunPending();
}

void SwfPlayer::CallLabel(std::string_view target, std::string_view label) {
    TimelineState* t = Resolve(root_.get(), target);
    if (t) CallFrame(target, movie_->FindLabel(*t->timeline, std::string(label)));
}

std::string SwfPlayer::GetVariable(std::string_view name) const {
    auto it = variables_.find(name);
    return it == variables_.end() ? std::string() : it->second;
}

void SwfPlayer::SetVariable(std::string_view name, std::string_view value) {
    auto it = variables_.find(name);
    const std::size_t old = it == variables_.end() ? 0 : name.size() + it->second.size();
    // The old entry is taken off before the limit is tested, so an overwrite is charged for its
    // difference: "score" going from "10" to "1000" takes the sum from 7 to 9 bytes. A write past
    // the limit is dropped and the old value stays.
    const std::size_t bytes = variableBytes_ - old + name.size() + value.size();
    if (bytes > kMaxVariableBytes) return;
    variableBytes_ = bytes;
    if (it == variables_.end())
        variables_.emplace(std::string(name), std::string(value));
    else
        it->second.assign(value);
}

// ---- drawing ----

void SwfPlayer::Draw(const PixelTarget& target, int x, int y, int width, int height, int clipLeft,
                     int clipTop, int clipRight, int clipBottom) {
    // Catching up comes first because it may change the frame and run actions; what is painted is
    // then the frame due now.
    Sync();
    if (!root_ || !target.pixels || width <= 0 || height <= 0) return;
    Box clip{std::max({0, clipLeft, x}), std::max({0, clipTop, y}),
             std::min({target.width, clipRight, x + width}),
             std::min({target.height, clipBottom, y + height})};
    if (clip.Empty()) return;
    // The stage fitted into the rectangle, proportions kept, centred.
    const double stageW = movie_->xMax - movie_->xMin, stageH = movie_->yMax - movie_->yMin;
    // Pixels per twip, the smaller ratio so that both sides fit. A stage of 11000 by 8000 twips in
    // 600 by 400 pixels gets 0.05, is 550 pixels wide and leaves 25 on either side.
    const double scale = std::min(width / stageW, height / stageH);
    Matrix stage;
    stage.a = stage.d = static_cast<float>(scale);
    stage.tx = static_cast<float>(x + (width - stageW * scale) / 2 - movie_->xMin * scale);
    stage.ty = static_cast<float>(y + (height - stageH * scale) / 2 - movie_->yMin * scale);
    drawEdges_ = 0;
    raster_.ResetWork();
    DrawList(*root_, stage, ColorTransform{}, target, clip, 0);
}

// Paints in list order, so later entries cover earlier ones. An instance's own matrix and colours
// apply first and its parent's after, and the combined ones are handed down to a nested sprite.
void SwfPlayer::DrawList(const TimelineState& tl, const Matrix& m, const ColorTransform& cx,
                         const PixelTarget& target, const Box& clip, int nesting) {
    for (const auto& [depth, instance] : tl.list) {
        if (instance.clipDepth != 0) continue;  // masks are not drawn; what they mask is
        const Matrix im = instance.matrix.Then(m);
        const ColorTransform ic = instance.cxform.Then(cx);
        if (instance.sprite) {
            if (nesting < kMaxNesting)
                DrawList(*instance.sprite, im, ic, target, clip, nesting + 1);
            continue;
        }
        auto shape = movie_->shapes.find(instance.character);
        if (shape != movie_->shapes.end()) DrawShape(shape->second, im, ic, target, clip);
    }
}

namespace {

struct Point {
    float x, y;
};

Point Map(const Matrix& m, float x, float y) {
    return Point{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// The box of the transformed rectangle, grown by `pad` pixels and cut to the clip.
Box Bounds(const Matrix& m, float x0, float y0, float x1, float y1, float pad, const Box& clip) {
    // All four corners are needed, since a rotation or a flip can make a different one the
    // outermost.
    const Point p[4] = {Map(m, x0, y0), Map(m, x1, y0), Map(m, x0, y1), Map(m, x1, y1)};
    float l = p[0].x, r = p[0].x, t = p[0].y, b = p[0].y;
    for (const Point& q : p) {
        l = std::min(l, q.x);
        r = std::max(r, q.x);
        t = std::min(t, q.y);
        b = std::max(b, q.y);
    }
    // Converting a value that is not finite to int is undefined; the empty box makes the caller
    // skip the drawing.
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(t) || !std::isfinite(b))
        return Box{};
    // Clamps before converting, as a float beyond the range of int cannot be converted either. A
    // box wholly to the right of a clip of 0 to 100 gets 100 for both sides and so is empty.
    auto cut = [](float v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
    };
    return Box{cut(std::floor(l - pad), clip.left, clip.right),
               cut(std::floor(t - pad), clip.top, clip.bottom),
               cut(std::ceil(r + pad), clip.left, clip.right),
               cut(std::ceil(b + pad), clip.top, clip.bottom)};
}

}  // namespace

void SwfPlayer::DrawShape(const Shape& shape, const Matrix& m, const ColorTransform& cx,
                          const PixelTarget& target, const Box& clip) {
    std::size_t edges = 0;
    for (const ShapeFill& fill : shape.fills) edges += fill.edges.size();
    for (const ShapeLine& line : shape.lines) edges += line.edges.size();
    drawEdges_ += edges;
    // The shape's edges are counted before any are drawn, so one that would pass the limit is left
    // out whole. The count just grows during a Draw, so the shapes after it are left out too.
    if (drawEdges_ > kMaxDrawEdges || OverWork()) return;
    const bool antialias = quality_ != Quality::kLow;
    const Box box = Bounds(m, shape.xMin, shape.yMin, shape.xMax, shape.yMax, 1, clip);
    if (box.Empty()) return;
    // Past the work bound the rest of a path is left out; its sweep still runs, which leaves
    // the coverage cells clear for the next one.
    auto addEdges = [&](const std::vector<Edge>& edges) {
        for (const Edge& e : edges) {
            if (OverWork()) break;
            const Point p0 = Map(m, e.x0, e.y0), p1 = Map(m, e.x1, e.y1);
            if (e.curved) {
                // The matrix is affine, so mapping the two ends and the control point maps the
                // whole curve.
                const Point c = Map(m, e.cx, e.cy);
                raster_.Quad(p0.x, p0.y, c.x, c.y, p1.x, p1.y);
            } else {
                raster_.Line(p0.x, p0.y, p1.x, p1.y);
            }
        }
    };
    for (const ShapeFill& fill : shape.fills) {
        if (OverWork()) return;
        const FillStyle& style = fill.style;
        if (style.kind == FillStyle::kSolid) {
            const std::uint32_t argb = cx.Apply(style.argb);
            if ((argb >> 24) == 0) continue;
            raster_.Begin(box, antialias);
            addEdges(fill.edges);
            raster_.Sweep([&](int y, int x, int n, const std::uint8_t* k) {
                PaintSolid(target, y, x, n, k, argb);
            });
        } else if (style.kind == FillStyle::kBitmap) {
            auto bitmap = movie_->bitmaps.find(style.bitmapId);
            // The style's matrix leads from bitmap pixels to shape twips and m on to the target;
            // painting needs the way back, from a target pixel to its source. A matrix that
            // flattens the area has no inverse, and the fill is left out.
            const std::optional<Matrix> inverse = style.matrix.Then(m).Inverse();
            if (bitmap == movie_->bitmaps.end() || !inverse) continue;
            BitmapPaint paint;
            paint.bitmap = &bitmap->second;
            paint.toBitmap = *inverse;
            paint.repeat = style.repeat;
            paint.smooth = style.smooth && quality_ == Quality::kHigh;
            paint.cx = cx;
            paint.identity = cx.IsIdentity();
            raster_.Begin(box, antialias);
            addEdges(fill.edges);
            raster_.Sweep(
                [&](int y, int x, int n, const std::uint8_t* k) { paint(target, y, x, n, k); });
        } else {
            const std::optional<Matrix> inverse = style.matrix.Then(m).Inverse();
            if (!inverse) continue;
            GradientPaint paint;
            paint.Build(style.stops, cx);
            paint.toGradient = *inverse;
            paint.radial = style.kind == FillStyle::kRadial;
            raster_.Begin(box, antialias);
            addEdges(fill.edges);
            raster_.Sweep(
                [&](int y, int x, int n, const std::uint8_t* k) { paint(target, y, x, n, k); });
        }
    }
    // Strokes: each piece of a line is laid as a rectangle its width wide (a pixel at least).
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    for (const ShapeLine& line : shape.lines) {
        if (OverWork()) return;
        const std::uint32_t argb = cx.Apply(line.style.argb);
        if ((argb >> 24) == 0) continue;
        // The width is scaled by the root of the matrix's area factor, which evens out unequal
        // scaling of the two axes. At 0.05 pixels per twip, 20 twips give 1 pixel and a half of
        // 0.5; at 0.01 they give 0.2, raised to 1 to stay visible.
        const float half = std::max(1.0f, line.style.width * scale) / 2;
        const Box lineBox =
            Bounds(m, shape.xMin, shape.yMin, shape.xMax, shape.yMax, half + 1, clip);
        if (lineBox.Empty()) continue;
        raster_.Begin(lineBox, antialias);
        auto piece = [&](Point a, Point b) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Written as a negated test so that a NaN length is dropped along with a piece too
            // short to have a direction.
            if (!(length > 1e-4f)) return;
            const float nx = -dy / length * half, ny = dx / length * half;
            // The corners run the same way round whatever the direction of the piece, so
            // overlapping pieces add up under the non-zero rule instead of cancelling. From (0,0)
            // to (10,0) with a half of 0.5 they are (0,0.5), (10,0.5), (10,-0.5) and (0,-0.5).
            const Point q[4] = {{a.x + nx, a.y + ny},
                                {b.x + nx, b.y + ny},
                                {b.x - nx, b.y - ny},
                                {a.x - nx, a.y - ny}};
            for (int i = 0; i < 4; ++i)
                raster_.Line(q[i].x, q[i].y, q[(i + 1) % 4].x, q[(i + 1) % 4].y);
        };
        for (const Edge& e : line.edges) {
            if (OverWork()) break;
            const Point p0 = Map(m, e.x0, e.y0), p1 = Map(m, e.x1, e.y1);
            if (!e.curved) {
                piece(p0, p1);
                continue;
            }
            const Point c = Map(m, e.cx, e.cy);
            // Measures the bend: 0 when the control point lies midway between the ends, and one
            // piece is enough. Ends (0,0) and (100,0) with control (50,100) give 200, whose root
            // of about 14.1 makes 15 pieces.
            const float dd = std::fabs(p0.x - 2 * c.x + p1.x) + std::fabs(p0.y - 2 * c.y + p1.y);
            const int n = std::isfinite(dd)
                              ? std::clamp(static_cast<int>(std::ceil(std::sqrt(dd))), 1, 64)
                              : 1;
            Point prev = p0;
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n), u = 1 - t;
                const Point q{u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                              u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
                piece(prev, q);
                prev = q;
            }
        }
        // The pieces of a line share one sweep, so a translucent colour is laid once where they
        // overlap.
        raster_.Sweep([&](int y, int x, int n, const std::uint8_t* k) {
            PaintSolid(target, y, x, n, k, argb);
        });
    }
}

}  // namespace flash
