// Shared read-only tables: unit constants, the fixed random table and whole-degree sine and cosine.
#pragma once

#include <array>

#include "Common/GenC/capacities.h"

// Words 0..3, 5..7, 60 and 61 are settings restored from the main preference file
// (5 ground temperature in deg C, 6 ground pressure in Pa); 15..59 are the constants below.
extern std::array<float, capacity::unit_constant_words> unit_constants;
// Uniform numbers in [0, 0.9999) from the unseeded system generator: the same on every run.
extern std::array<float, capacity::random_numbers> random_table;
// Sine and cosine of 0, 1, ..., 360 degrees, in single precision.
inline constexpr int trig_table_size = 361;
extern std::array<float, trig_table_size> sin_table;
extern std::array<float, trig_table_size> cos_table;

// Names of the constant words, so that readers need not remember the numbers.
namespace unit {
inline constexpr int ground_temperature = 5;
inline constexpr int ground_pressure = 6;
inline constexpr int sound_word = 13;  // read by the mixer, never set
inline constexpr int pi = 15;
inline constexpr int two_pi = 16;
inline constexpr int half_pi = 17;
inline constexpr int gas_constant = 18;
inline constexpr int speed_of_light = 19;
inline constexpr int gravity = 20;
inline constexpr int kg_per_lb = 22;
inline constexpr int lb_per_kg = 23;
inline constexpr int m_per_ft = 24;
inline constexpr int ft_per_m = 25;
inline constexpr int w_per_hp = 26;
inline constexpr int hp_per_w = 27;
inline constexpr int deg_per_rad = 28;
inline constexpr int rad_per_deg = 29;
inline constexpr int fps_per_knot = 30;
inline constexpr int knot_per_fps = 31;
inline constexpr int mps_per_knot = 32;
inline constexpr int knot_per_mps = 33;
inline constexpr int radps_per_rpm = 34;
inline constexpr int rpm_per_radps = 35;
inline constexpr int mps_per_fpm = 36;
inline constexpr int fpm_per_mps = 37;
inline constexpr int m_per_nm = 38;
inline constexpr int nm_per_m = 39;
inline constexpr int m2_per_ft2 = 40;
inline constexpr int ft2_per_m2 = 41;
inline constexpr int n_per_lbf = 42;
inline constexpr int lbf_per_n = 43;
inline constexpr int nm_per_ftlbf = 44;
inline constexpr int ftlbf_per_nm = 45;
inline constexpr int density_per_slug_ft3 = 46;
inline constexpr int slug_ft3_per_density = 47;
inline constexpr int pa_per_psf = 48;
inline constexpr int psf_per_pa = 49;
inline constexpr int kgm2_per_lbft2 = 50;
inline constexpr int lbft2_per_kgm2 = 51;
inline constexpr int statute_per_nautical = 52;
inline constexpr int nautical_per_statute = 53;
inline constexpr int inhg_per_pa = 54;
inline constexpr int pa_per_inhg = 55;
inline constexpr int inhg_per_hpa = 56;
inline constexpr int hpa_per_inhg = 57;
inline constexpr int kgps_per_lbph = 58;
inline constexpr int lbph_per_kgps = 59;
}  // namespace unit

// Fills random_table from rand(), in order; start-up calls it before anything else draws numbers.
void fill_random_table();
// Sets the constant words 15..59 (the computed ones from the stored ones); leaves the setting words alone.
void set_unit_constants();
// Fills sin_table and cos_table from word 29; needs set_unit_constants first.
void fill_trig_tables();
// set_unit_constants then fill_trig_tables: the start-up step that fills the constant tables.
void fill_constant_tables();
