# Makes every folder of the resource tree, so that the program finds its folders even when empty.
foreach(sub Preferences spaceships regions sounds bitmaps bitmaps/ship bitmaps/universe bitmaps/fire bitmaps/skycolors
            menus text)
  file(MAKE_DIRECTORY "${RES}/${sub}")
endforeach()
foreach(lang english french german italian spanish korean portugese)
  file(MAKE_DIRECTORY "${RES}/menus/${lang}" "${RES}/text/${lang}")
endforeach()
