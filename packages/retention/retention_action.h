#pragma once

#include "packages/retention/retention_announcement.h"
#include "packages/retention/retention_scope.h"

#include <variant>

namespace sorvantik {

struct RetentionIdle
{
    friend bool operator==(const RetentionIdle&, const RetentionIdle&) = default;
};

struct RetentionAsk
{
    RetentionScope scope;
    friend bool operator==(const RetentionAsk&, const RetentionAsk&) = default;
};

// A new announcement, not yet stored.
struct RetentionAnnounce
{
    RetentionScope scope;
    RetentionAnnouncement announcement;
    friend bool operator==(const RetentionAnnounce&, const RetentionAnnounce&) = default;
};

// The stored announcement, shown again.
struct RetentionRemind
{
    RetentionScope scope;
    RetentionAnnouncement announcement;
    friend bool operator==(const RetentionRemind&, const RetentionRemind&) = default;
};

struct RetentionPurge
{
    RetentionScope scope;
    friend bool operator==(const RetentionPurge&, const RetentionPurge&) = default;
};

// The one retention step the app takes after start.
using RetentionAction = std::variant<RetentionIdle, RetentionAsk, RetentionAnnounce, RetentionRemind, RetentionPurge>;

}  // namespace sorvantik
