#pragma once
// The product's name and version as the program shows them.
inline constexpr const char* WQSIM_PRODUCT = "WQSim";
inline constexpr const char* WQSIM_VERSION = "1.0.0";
