// The host's lookup of GL extension entry points, for the renderer, which includes no window-system
// header. The Linux host answers through EGL (platform/linux/LinuxGLProcAddress.cpp).
#pragma once

namespace tessel {

/// The address of a GL function by name (extension functions included), or null when the host does not
/// know it. A non-null address does not mean the extension is present: check the extension string too.
/// Any thread; the address may be used only with a context of this host current.
void* getGLProcAddress(const char* name);

} // namespace tessel
