// Matrix helpers for the value types in math.h.
#include "engine/core/math.h"

namespace eng {

// Builds, multiplies and inverts column-major affine matrices that act on column vectors. trs
// scales first, then rotates, then translates, and inverse_affine undoes such a matrix by
// inverting its 3x3 block and carrying the translation back through the result.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // These terms give a pure rotation only for a unit quaternion; nothing here normalises it. A
  // quarter turn about z has zz = wz = 0.5, so the first column becomes (0, 1, 0) times s.x.
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  r.m[15] = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      // Column c of the result is this matrix applied to column c of o, so in a product the
      // right-hand matrix acts on a point first.
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Mat4 Mat4::inverse_affine() const {
  // Invert the upper 3x3 block, then the translation.
  const float a = m[0], b = m[4], c = m[8];
  const float d = m[1], e = m[5], f = m[9];
  const float g = m[2], h = m[6], i = m[10];
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // The limit is absolute, so very small scales count as singular too: a uniform scale of 1e-7 has
  // a determinant of about 1e-21 and yields identity.
  if (std::fabs(det) < 1e-20f) return {};
  const float inv = 1.f / det;
  Mat4 r;
  // The cofactors are written transposed and divided by the determinant.
  r.m[0] = (e * i - f * h) * inv;
  r.m[4] = (c * h - b * i) * inv;
  r.m[8] = (b * f - c * e) * inv;
  r.m[1] = (f * g - d * i) * inv;
  r.m[5] = (a * i - c * g) * inv;
  r.m[9] = (c * d - a * f) * inv;
  r.m[2] = (d * h - e * g) * inv;
  r.m[6] = (b * g - a * h) * inv;
  r.m[10] = (a * e - b * d) * inv;
  const Vec3 t = translation();
  // Uses the inverted block just stored, so it must follow it. Scale 2 with translation x = 5
  // gives 0.5 and -2.5, which takes 5 back to 0. The bottom row keeps its identity default.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

}  // namespace eng
