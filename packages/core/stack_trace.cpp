/*
 * Captures the stack as bare addresses and resolves them to function and module names later, on
 * request. Resolving goes through the dynamic linker's symbol table, so a frame without an
 * exported symbol shows its address instead of a name.
 */
#include "packages/core/stack_trace.h"

#include <QFileInfo>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace sorvantik {

namespace {

constexpr int kMaxFrames = 64;

QString demangled(const char* symbol)
{
    int status = 0;
    // The demangler allocates the name with malloc, so it must be released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    // Symbols that are not mangled C++ names, such as main, make demangling fail and are shown as
    // they are.
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(symbol);
}

}  // namespace

StackTrace StackTrace::current(int skip)
{
    void* buffer[kMaxFrames];
    // At most 64 frames are captured; in a deeper stack the outermost ones are cut off.
    const int count = ::backtrace(buffer, kMaxFrames);
    StackTrace trace;
    // Frame 0 is this function itself.
    for (int i = 1 + std::max(skip, 0); i < count; ++i) {
        trace.m_frames.push_back(buffer[i]);
    }
    return trace;
}

QStringList StackTrace::frames() const
{
    QStringList lines;
    lines.reserve(size());
    for (void* address : m_frames) {
        Dl_info info{};
        const QString hex = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
        // Zero means that the address belongs to no loaded module, so neither name is available.
        if (::dladdr(address, &info) == 0) {
            lines.append(hex);
            continue;
        }
        const QString module = info.dli_fname ? QFileInfo(QString::fromUtf8(info.dli_fname)).fileName() : QString();
        const QString function = info.dli_sname ? demangled(info.dli_sname) : hex;
        lines.append(module.isEmpty() ? function : function + QStringLiteral(" (") + module + u')');
    }
    return lines;
}

}  // namespace sorvantik
