/*
 * The FreeType modules of the web build: what a TrueType font needs, and
 * nothing for the other formats, whose code then stays out of the wasm.
 * It takes the place of FreeType's own include/freetype/config/ftmodule.h.
 */
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
