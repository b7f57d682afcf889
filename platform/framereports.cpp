#include "platform/framereports.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <Qt>
#include <optional>
#include <vector>

Qt::Orientations Covered(const QRect& frame, const QRect& work) {
    Qt::Orientations covered;
    if (frame.left() <= work.left() && frame.right() >= work.right()) covered |= Qt::Horizontal;
    if (frame.top() <= work.top() && frame.bottom() >= work.bottom()) covered |= Qt::Vertical;
    return covered;
}

bool CoversAll(const QRect& frame, const QRect& work, Qt::Orientations maximised) {
    return maximised != Qt::Orientations() && (Covered(frame, work) & maximised) == maximised;
}

DeclaredFrames::Decoration DeclaredFrames::DecorationOf(const QSize& outer, const QSize& client) {
    return {outer.width() - client.width(), outer.height() - client.height()};
}

void DeclaredFrames::Learn(const QRect& outer, const QRect& declared, const QSize& client) {
    QMargins borders(declared.left() - outer.left(), declared.top() - outer.top(), outer.right() - declared.right(),
                     outer.bottom() - declared.bottom());
    // Invisible borders surround the frame on every side (mutter, marco, metacity). A frame
    // window off the declared frame on some sides only was read between two sizes, sized and
    // its client not yet (fluxbox grows its frame window a pixel down before the client as it
    // maximises a window in height), or it holds no invisible borders.
    const auto within = [](int side) { return side > 0 && side <= kInvisibleBorderLimit; };
    if (!within(borders.left()) || !within(borders.top()) || !within(borders.right()) || !within(borders.bottom()))
        borders = QMargins();
    invisible_[DecorationOf(outer.size(), client)] = borders;
}

bool DeclaredFrames::Knows(const QSize& outer, const QSize& client) const {
    return invisible_.count(DecorationOf(outer, client)) != 0;
}

std::optional<QRect> DeclaredFrames::Declared(const QRect& outer, const QSize& client) const {
    const Decoration decoration = DecorationOf(outer.size(), client);
    if (decoration == Decoration{0, 0}) return std::nullopt;
    const auto found = invisible_.find(decoration);
    if (found == invisible_.end()) return std::nullopt;
    return outer.marginsRemoved(found->second);
}

bool NormalFrameReports::Fits(const QRect& frame, const QSize& client) {
    return client.isValid() && client.width() <= frame.width() && client.height() <= frame.height();
}

void NormalFrameReports::Geometry(const QRect& frame, const QSize& client, const QRect& work) {
    last_ = Reported{frame, client, work};
    since_state_ = true;
    if (!normal_ && maximised_ != Qt::Orientations() && !maximised_geometry_) {
        // The state is read from the server as the program takes its notice, which may be
        // after the window manager has maximised the window: a move reported before the
        // maximised geometry, at the size of the window's place, was made in the normal state.
        // (A resize then, or a move to the work area's top left corner, is the maximise's first
        // step: metacity and kwin_x11 move the frame there before they size it.)
        if (!CoversAll(frame, work, maximised_) &&
            (client != place_.size() || frame.topLeft() == work.topLeft()))
            return;
        if (CoversAll(frame, work, maximised_)) {
            maximised_geometry_ = true;
            PlaceFromPending();
            return;
        }
    } else if (!normal_) {
        return;
    }
    if (!Fits(frame, client)) return;
    if (Covered(frame, work) != Qt::Orientations()) {
        // The window's own, or a maximise's reported before the state: the next change of
        // state tells.
        if (pending_.size() == kPending) pending_.erase(pending_.begin());
        pending_.push_back(Reported{frame, client, work});
        return;
    }
    PlaceAt(*last_);
    pending_.clear();
}

void NormalFrameReports::PlaceAt(const Reported& r) {
    place_ = QRect(r.frame.topLeft(), r.client);
    rest_frame_ = r.frame.size();
}

void NormalFrameReports::PlaceFromPending() {
    // At a maximise, a geometry at the frame's size where the window rested is the window's
    // (a move made last before the maximise, or sent with it, or of a window that already filled
    // the work area in the maximise's direction: fluxbox names such a window maximised in it
    // before it makes it as wide); one sized otherwise is the maximise's (xfwm4 and icewm size
    // the frame before they set the state; fluxbox makes it as high as the work area first). At
    // a minimise, each is the window's.
    const std::optional<QSize> rest = RestSize();
    for (const Reported& r : pending_)
        if (maximised_ == Qt::Orientations() || r.frame.size() == rest) PlaceAt(r);
    pending_.clear();
}

std::optional<QSize> NormalFrameReports::RestDecoration() const {
    if (rest_frame_) return *rest_frame_ - place_.size();
    if (!pending_.empty()) return pending_.front().frame.size() - pending_.front().client;
    return std::nullopt;
}

std::optional<QSize> NormalFrameReports::RestSize() const {
    if (rest_frame_) return rest_frame_;
    if (!pending_.empty()) return pending_.front().frame.size();
    return std::nullopt;
}

void NormalFrameReports::State(Qt::WindowStates states, Qt::Orientations maximised) {
    const bool normal = Normal(states);
    if ((states & (Qt::WindowMaximized | Qt::WindowFullScreen)) && maximised == Qt::Orientations())
        maximised = Qt::Horizontal | Qt::Vertical;
    if (states & Qt::WindowMinimized) maximised = {};
    const Qt::Orientations was_maximised = maximised_;
    maximised_ = maximised;
    if (maximised_ == Qt::Orientations()) maximised_geometry_ = false;
    if (normal == normal_) return;
    maximised_geometry_ = false;
    std::optional<Reported> waits;  // a restored geometry that the next change of state judges
    if (!normal) {
        PlaceFromPending();
    } else if (was_maximised != Qt::Orientations() && since_state_ && Fits(last_->frame, last_->client) &&
               !CoversAll(last_->frame, last_->work, was_maximised)) {
        // Back from the maximised state: the geometry reported last, before the state, is the
        // restored one (where the state comes first, the restored geometry comes after it); one
        // that still covers the work area in a direction the window was maximised in may be on
        // its way there, and waits for the next change as any such geometry does. A minimised
        // window comes back where it was.
        if ((Covered(last_->frame, last_->work) & was_maximised) != Qt::Orientations())
            waits = *last_;
        else
            PlaceAt(*last_);
    } else if (!pending_.empty()) {
        PlaceAt(pending_.back());
    }
    pending_.clear();
    if (waits) pending_.push_back(*waits);
    normal_ = normal;
    since_state_ = false;
}

QRect NormalFrameReports::RestingPlace() const {
    if (!normal_) return place_;
    const std::optional<QSize> rest = RestSize();
    for (auto r = pending_.rbegin(); r != pending_.rend(); ++r)
        if (r->frame.size() == rest) return QRect(r->frame.topLeft(), r->client);
    return place_;
}

bool NormalFrameReports::RestsAt(const QRect& frame, const QSize& client, const QRect& work) const {
    if (!Fits(frame, client)) return false;
    if (Covered(frame, work) == Qt::Orientations()) return true;
    const std::optional<QSize> rest = RestSize();
    return !rest || frame.size() == *rest || frame.size() - client == *RestDecoration();
}

bool NormalFrameReports::Restored() const {
    return normal_ && last_ && Fits(last_->frame, last_->client) &&
           (!pending_.empty() || place_ == QRect(last_->frame.topLeft(), last_->client));
}

bool NormalFrameReports::Normal(Qt::WindowStates states) {
    return !(states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}
