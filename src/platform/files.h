#pragma once
// Windows-style file services over the host file system, in four parts:
// program paths and the drive map (files/paths.h), DOS attributes and the
// simple file operations (files/attributes.h), find-first/next
// (files/search.h), byte streams, block-wise copies and whole-file writes
// (files/streams.h).

#include "platform/files/attributes.h"
#include "platform/files/handles.h"
#include "platform/files/paths.h"
#include "platform/files/search.h"
#include "platform/files/streams.h"
