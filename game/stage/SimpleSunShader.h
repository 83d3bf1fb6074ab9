#pragma once

// The sun shader's name, property ids and keywords. Nothing reads them yet; the ids are looked up once.
struct SimpleSunShader {
  static constexpr const char* Name = "Unlit/Simple Sun";
  static const int _Mode, _Color, _SecondaryColor, _BallRadius, _BallSharpness, _RayFrequency, _RayIntensity,
      _RayRoughness, _Speed, _Noise, _TextureScale;
  static constexpr const char* _MODE_BASIC = "_MODE_BASIC";
  static constexpr const char* _MODE_DUAL_COLOR = "_MODE_DUAL_COLOR";
  static constexpr const char* _MODE_TEXTURED = "_MODE_TEXTURED";
};
