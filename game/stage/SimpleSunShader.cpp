/*
 * Turns the sun shader's property names into integer ids at program start, so that material code
 * can use the ids without repeating the string lookup.
 */
#include "stage/SimpleSunShader.h"

#include "engine/render/Shader.h"

using eng::Shader;

// These are set during static initialisation; a static initialiser in another source file may run
// earlier and still read 0.
const int SimpleSunShader::_Mode = Shader::propertyToID("_Mode");
const int SimpleSunShader::_Color = Shader::propertyToID("_Color");
const int SimpleSunShader::_SecondaryColor = Shader::propertyToID("_SecondaryColor");
const int SimpleSunShader::_BallRadius = Shader::propertyToID("_BallRadius");
const int SimpleSunShader::_BallSharpness = Shader::propertyToID("_BallSharpness");
const int SimpleSunShader::_RayFrequency = Shader::propertyToID("_RayFrequency");
const int SimpleSunShader::_RayIntensity = Shader::propertyToID("_RayIntensity");
const int SimpleSunShader::_RayRoughness = Shader::propertyToID("_RayRoughness");
const int SimpleSunShader::_Speed = Shader::propertyToID("_Speed");
const int SimpleSunShader::_Noise = Shader::propertyToID("_Noise");
const int SimpleSunShader::_TextureScale = Shader::propertyToID("_TextureScale");
