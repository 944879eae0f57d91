// Regions of pages: committed read-write memory, zeroed, released whole.
#pragma once

#include "win/types.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define PAGE_READWRITE 0x04

// Only a new region (lpAddress NULL) reserved and committed at once, PAGE_READWRITE. A region starts at
// a 64 KiB boundary; one of 1 MiB or more is mapped in whole 2 MiB pages from a 2 MiB boundary and asks
// the system for large pages, so first touches fault 2 MiB at a time.
LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
// Only MEM_RELEASE of a whole region: lpAddress its base, dwSize 0.
BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
