#pragma once

#include "platform/system/Exception.h"

// The library's exception tree. Every class carries only its message.

class EACMError : public platform::Exception {
public:
    using Exception::Exception;
};

class EACMCodecError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMConversionError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioIOError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioInError : public EACMAudioIOError {
public:
    using EACMAudioIOError::EACMAudioIOError;
};

class EACMAudioOutError : public EACMAudioIOError {
public:
    using EACMAudioIOError::EACMAudioIOError;
};

class EACMControlError : public EACMError {
public:
    using EACMError::EACMError;
};

class EOscilloscopeError : public EACMControlError {
public:
    using EACMControlError::EACMControlError;
};

class EACMAudioStreamError : public EACMError {
public:
    using EACMError::EACMError;
};

class EACMAudioReadError : public EACMAudioStreamError {
public:
    using EACMAudioStreamError::EACMAudioStreamError;
};

// Not an EACMError: a window onto a stream is not an audio matter.
class ESubStreamError : public platform::Exception {
public:
    using Exception::Exception;
};

// An index outside a list of the library: the platform's list index error.
using EListError = platform::ListIndexError;
