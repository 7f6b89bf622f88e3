// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// While jpeg_plane_ring is true, the JPEG decoder may keep only two rows of
// MCUs of each component plane instead of whole planes (STBI_JPEG_PLANE_RING).
// A file that turns out to need them whole sets jpeg_planes_needed_whole
// (STBI_JPEG_PLANES_NEEDED_WHOLE) and fails; loaded again with the ring off,
// it gives its pixels. Off (the default), the decoder keeps whole planes.
extern bool jpeg_plane_ring;
extern bool jpeg_planes_needed_whole;
