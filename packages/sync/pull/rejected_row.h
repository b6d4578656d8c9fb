#pragma once

#include "packages/sync/record_ref.h"
#include "packages/sync/pull/unrepresentable.h"

#include <QList>
#include <QString>

#include <map>

namespace sorvantik {

// A row the store could not write: conversion, or the constraint the database refused it for.
struct RejectedRow
{
    RecordRef record;
    Unrepresentable kind = Unrepresentable::conversion;

    friend bool operator==(const RejectedRow&, const RejectedRow&) = default;
};

// What writing a page of rows did: the ids written per table, in input order, and the rows refused.
struct UpsertResult
{
    std::map<QString, QList<QString>> written;
    QList<RejectedRow> rejected;

    friend bool operator==(const UpsertResult&, const UpsertResult&) = default;
};

}  // namespace sorvantik
