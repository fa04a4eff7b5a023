/*
 * Runs a joiner's game as a state machine fed by transport events: Connect leads from Connecting
 * to Waiting, the host's Start to Started, and a refusal, a lost link or a bad message before that
 * to Failed. Each Frame taken in is checked, then goes into the stream, or into early_ while
 * attach() has not yet been called. The other way, type() puts translated keys in the outbox and
 * report() sends them with a horizon that never goes back. That same horizon is what a player's
 * incoming frames are checked against.
 */
#include "host/net/join_session.h"

#include "host/common/printable.h"

namespace net {

JoinSession::JoinSession(std::unique_ptr<Transport> transport, Hello hello,
                         std::vector<std::array<uint16_t, 8>> own_keys,
                         std::optional<std::chrono::seconds> start_limit)
    : Session(std::move(transport)), hello_(std::move(hello)), own_keys_(std::move(own_keys)),
      start_limit_(start_limit) {}

// Serves the network only while the outcome is open, so a call after Started or Failed returns at
// once. `error` is written on failure alone.
JoinSession::State JoinSession::await(uint32_t timeout_ms, std::string &error) {
    if (state_ == State::Connecting || state_ == State::Waiting) pump(timeout_ms);
    if (state_ == State::Failed) error = failure_;
    return state_;
}

void JoinSession::on_event(const TransportEvent &e) {
    using Kind = TransportEvent::Kind;
    if (e.kind == Kind::Connect) {
        state_ = State::Waiting;
        linked_ms_ = transport_->now_ms();
        send(0, hello_);
        transport_->flush();
        return;
    }
    // Once the host's End has made the stream whole, a lost link changes nothing; before that it
    // ends the run, or fails the wait.
    if (e.kind == Kind::Disconnect) {
        const std::string why =
            state_ == State::Connecting ? "the host did not answer" : "the host left the game";
        if (state_ != State::Started)
            fail(why);
        else if (!complete_)
            end_with(why);
        return;
    }
    const Decoded d = decode(e.data.data(), e.data.size());
    if (!d.message) {
        const std::string why =
            (d.other_version ? "the host runs another version of Tumblox ("
                             : "the host sent what is not a message of ours (") +
            d.error + ")";
        stop(why);
        return;
    }
    if (const auto *r = std::get_if<Refuse>(&*d.message)) {
        fail("the host refused: " + r->reason);
    } else if (const auto *l = std::get_if<Lobby>(&*d.message)) {
        lobby_ = *l;
    } else if (const auto *s = std::get_if<Start>(&*d.message)) {
        // Only the first Start counts, since taking it leaves Waiting: a later one cannot change
        // the seats or the delay during a game.
        if (state_ != State::Waiting) return;
        start_message_ = *s;
        delay_ms_ = s->delay_ms;
        start_ = {s->game, {}};
        state_ = State::Started;
    } else if (const auto *f = std::get_if<Frame>(&*d.message)) {
        frame(*f);
    } else if (const auto *n = std::get_if<Notice>(&*d.message)) {
        say(n->text);
    } else if (const auto *end_message = std::get_if<End>(&*d.message)) {
        end(*end_message);
    }
}

void JoinSession::on_served() {
    if (state_ != State::Waiting || !start_limit_) return;
    const auto limit = std::chrono::milliseconds(*start_limit_).count();
    if (transport_->now_ms() - linked_ms_ > static_cast<uint64_t>(limit))
        fail("the host did not start the game within " + std::to_string(start_limit_->count()) +
             " s");
}

void JoinSession::give_up_waiting() {
    end_with("no word from the other machines for " + std::to_string(wait_limit.count()) + " s");
}

void JoinSession::fail(const std::string &why) {
    // The first reason stays: a Disconnect that follows a Refuse would otherwise replace the
    // host's reason.
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    failure_ = common::printable(why);
}

void JoinSession::stop(const std::string &why) {
    if (state_ == State::Started)
        end_with(why);
    else
        fail(why);
}

void JoinSession::frame(const Frame &f) {
    if (state_ != State::Started || !ending().empty()) return;
    const auto reported = hello_.watcher ? std::nullopt : std::optional(sent_horizon_);
    if (const std::string broken = frame_check_.check(f, reported); !broken.empty()) {
        stop("the host sent " + broken);
        return;
    }
    if (stream_)
        stream_->add(f.events, f.horizon_ms);
    else
        early_.push_back(f);
}

// An End with a reason breaks the run off and its time is kept; one without only marks the stream
// whole, now or in attach().
void JoinSession::end(const End &e) {
    if (!e.reason.empty()) {
        end_ms_ = static_cast<double>(e.ms);
        stop(e.reason);
        return;
    }
    complete_ = true;
    if (stream_) stream_->complete();
}

void JoinSession::attach(pc::Host &host) {
    Session::attach(host);
    // The held frames go in as they arrived, and before complete(), which declares that nothing
    // more follows.
    for (const Frame &f : early_) stream_->add(f.events, f.horizon_ms);
    early_.clear();
    if (complete_) stream_->complete();
}

void JoinSession::type(const uint8_t *bytes, std::size_t count) {
    if (!stream_) return;
    std::vector<uint8_t> mine =
        translate(reader_.read(bytes, count), own_keys_, start_message_.seats);
    if (mine.empty()) return;
    outbox_.push_back({stamp(), std::move(mine)});
    report();
}

void JoinSession::report() {
    if (!stream_ || complete_) return;
    const uint64_t horizon = stamp();
    // Waiting keys go out at once; a bare horizon goes only after it has moved by a whole step, or
    // by 1 ms when urgent.
    if (outbox_.empty() && horizon < sent_horizon_ + (urgent_ ? 1 : report_step_ms)) return;
    sent_horizon_ = std::max(sent_horizon_, horizon);
    send(0, Input{sent_horizon_, std::move(outbox_)});
    // A moved-from vector holds no promised content, so it is emptied before the next keys.
    outbox_.clear();
    transport_->flush();
}

void JoinSession::on_digest(uint32_t second, uint64_t hash) {
    send(0, Digest{second, hash});
}

void JoinSession::detach(bool finished) {
    Session::detach(finished);
    transport_->disconnect(0);
    transport_->flush();
}

} // namespace net
