# The run's tests replay the level checker's lines through the real game.
if(TARGET test_game_run)
  target_link_libraries(test_game_run PRIVATE levelcheck_lib)
endif()
