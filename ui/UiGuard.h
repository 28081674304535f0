// Handlers run inside Qt's event loop, which an exception must not cross: an
// error that stops a command reaches the user in the error box instead, and
// whatever the command did before it stays.
//
// Every handler of the windows is connected through ConnectGuarded; event
// handlers that Qt calls directly (key, show and close events) wrap their
// work in Guarded.
#pragma once

#include "core/UserInterface.h"
#include "ui/UiReply.h"

#include <QMetaObject>
#include <QObject>

#include <cstddef>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

template <typename F> void Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Ui().ShowError(e);
    }
}

namespace uiguard {

template <typename T> constexpr bool kIsReply = std::is_same_v<std::decay_t<T>, UiReply*>;

inline void RefuseIfReply(UiReply* reply) {
    if (reply != nullptr)
        reply->Refuse();
}
template <typename T> void RefuseIfReply(const T&) {}

// Calls handler with as many of the signal's leading arguments as it takes.
template <std::size_t N, typename F, typename Tuple> void CallWithLeading(F& handler, Tuple& args) {
    constexpr bool takesN = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
    }
    (std::make_index_sequence<N>{});
    if constexpr (takesN) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            handler(std::get<I>(args)...);
        }
        (std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
        if constexpr (N > 0)
            CallWithLeading<N - 1>(handler, args);
    }
}

} // namespace uiguard

// Connects handler to sender's signal for as long as receiver lives. The handler takes the
// signal's arguments, or the first few of them, or none. An exception from it is shown in the
// error box. A handler that answers a question (its signal carries a UiReply) runs inside the
// asking component's own event handler, where no modal box may open: its failure refuses, and
// the error box comes from the event loop once that event has been handled.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* receiver,
                                       Handler handler) {
    return QObject::connect(sender, signal, receiver, [receiver, handler](auto&&... args) mutable {
        auto all = std::forward_as_tuple(args...);
        try {
            uiguard::CallWithLeading<sizeof...(args)>(handler, all);
        } catch (const std::exception& e) {
            if constexpr ((uiguard::kIsReply<decltype(args)> || ...)) {
                (uiguard::RefuseIfReply(args), ...);
                QMetaObject::invokeMethod(
                    receiver,
                    [error = std::current_exception()] {
                        try {
                            std::rethrow_exception(error);
                        } catch (const std::exception& shown) {
                            Ui().ShowError(shown);
                        }
                    },
                    Qt::QueuedConnection);
            } else {
                Ui().ShowError(e);
            }
        }
    });
}
