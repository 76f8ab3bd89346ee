# The settings dialog's widgets join the program's Qt layer; included by
# app/CMakeLists.txt once veltra_gui exists.
target_sources(veltra_gui PRIVATE
  ${PROJECT_SOURCE_DIR}/settings/appearance_tab.cpp
  ${PROJECT_SOURCE_DIR}/settings/color_box.cpp
  ${PROJECT_SOURCE_DIR}/settings/config_dialog_ui.cpp
  ${PROJECT_SOURCE_DIR}/settings/months_tab.cpp
  ${PROJECT_SOURCE_DIR}/settings/options_tab.cpp
)
target_link_libraries(veltra_gui PUBLIC veltra_weather)
