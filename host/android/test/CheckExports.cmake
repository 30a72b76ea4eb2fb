# Compares the library's exported (defined, dynamic) symbols with the host's names: every
# one of them must be there and nothing else may be.
set(wanted
    JNI_OnLoad
    Java_com_vy7_tov_activity_GameRenderer_nativeInit
    Java_com_vy7_tov_activity_Helper_setVersion
    Java_com_vy7_tov_activity_Helper_setSpreader
    Java_com_vy7_tov_activity_Helper_setDeviceId
    setVersion setSpreader setDeviceId setGoldEggs setMusic setDangweiStandart setLevelStandart
    setUserInfo setLogin setUserName setPackageName exitView pay)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(exported "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ @]+)")
    list(APPEND exported ${CMAKE_MATCH_1})
  endif()
endforeach()

set(missing ${wanted})
list(REMOVE_ITEM missing ${exported})
set(leaked ${exported})
list(REMOVE_ITEM leaked ${wanted})
if(missing OR leaked)
  message(FATAL_ERROR "missing exports: ${missing}\nunexpected exports: ${leaked}")
endif()
list(LENGTH wanted count)
message(STATUS "all ${count} host names exported, nothing else")
