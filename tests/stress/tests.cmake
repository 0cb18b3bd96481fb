# Short runs of the stress checks (the long ones are make crash-test, asset-sweep and soak):
# the executable killed and its store damaged, assets taken away, a soak of a few minutes.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET purrdash AND Python3_FOUND)
  add_test(NAME stress_crash_short
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/crash-test --exe $<TARGET_FILE:purrdash>
                   --kills 8 --damaged 10 --jobs 2)
  # Every header byte of a store and of its log flipped, and every 13th of their pages (make
  # store-sweep flips every one).
  if(TARGET storesweep)
    add_test(NAME stress_store_sweep_short COMMAND storesweep --stride 13)
  endif()
  # A layout, the HUD, a picture of an emitter, a level and the main menu (without which
  # the game stops before it starts): each of the sweep's outcomes.
  add_test(NAME stress_asset_sweep_short
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/asset-sweep --exe $<TARGET_FILE:purrdash>
                   --jobs 2 --only "^(ui/ShopLayer\\.csb|ui/GameLayer\\.csb|ui/PropNode\\.csb|img/sui\\.png|map/map_2\\.xml|ui/MainLayer\\.csb)$")
  # Ten game minutes of autoplay, nothing drawn: a few seconds. (The sanitizers keep freed
  # memory in quarantine: there the memory is printed, not judged.)
  set(soak_memory)
  if(PURR_SANITIZE)
    set(soak_memory --ignore-memory)
  endif()
  add_test(NAME stress_soak_short
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/soak --exe $<TARGET_FILE:purrdash>
                   --minutes 10 --draw 0 ${soak_memory})
endif()
