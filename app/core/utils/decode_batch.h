#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace sorvantik {

// A stored row that decoded.
template<typename E>
struct RowDecoded
{
    QString id;
    E entity;
};

// A stored row that could not be read, with the error that says why.
struct RowUndecodable
{
    QString id;
    std::exception_ptr error;
};

template<typename E>
using RowDecode = std::variant<RowDecoded<E>, RowUndecodable>;

// Runs the decode function at once on the current event loop. It has the shape of the
// background-worker runner, so a mapper can be handed either.
template<typename Fn, typename In>
auto inlineDecode(Fn decode, In input) -> QCoro::Task<std::invoke_result_t<Fn&, In&&>>
{
    co_return decode(std::move(input));
}

}  // namespace sorvantik
