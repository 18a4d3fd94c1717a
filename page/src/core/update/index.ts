export { useAppUpdate, type AppUpdate } from "./useAppUpdate";
export { UpdateBanner } from "./UpdateBanner";
